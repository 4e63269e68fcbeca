import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The addresses sent before: send one again, edit or delete it, or start a
// new address. On the phone a sheet whose rows slide aside to 编辑 and 删除,
// under the add row.
DialogFrame {
    id: dialog
    required property LinkHistoryDialogModel model
    asSheet: model.sheet
    objectName: "link-history-dialog"
    title: model.title
    titleSize: model.sheet ? 20 : 17
    titleBold: model.sheet
    drawing: "link"
    maxWidth: 520
    onDismissed: model.dismiss()
    trailing: TextButton {
        objectName: "link-history-new"
        visible: !dialog.model.sheet
        text: dialog.model.newLabel
        onClicked: dialog.model.newAddress()
    }

    Column {
        objectName: "link-history-sheet"
        visible: dialog.model.sheet
        width: parent.width
        spacing: 4
        Text {
            objectName: "link-history-hint"
            width: parent.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: dialog.model.hint
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
        }
        DashedAddRow {
            objectName: "link-add-new"
            visible: dialog.model.addRow
            width: parent.width
            padding: 0
            label: dialog.model.newLabel
            onTapped: dialog.model.newAddress()
        }
        ListView {
            objectName: "link-history-swipe-list"
            width: parent.width
            // The sheet stays within 70 % of the window; the rows scroll inside it.
            height: Math.min(contentHeight, Math.max(120, dialog.height * 0.7 - 200))
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: dialog.model.sheet ? dialog.model.rows : []
            delegate: SwipeActionRow {
                id: swipeRow
                required property var modelData
                required property int index
                readonly property var site: dialog.model.sites[modelData.url]
                objectName: "link-history-row-" + index
                width: ListView.view.width
                height: 60
                background: AppTheme.desktopDialog  // the sheet's own colour
                actions: [{ label: dialog.model.editLabel, color: AppTheme.primary }]
                destructiveLabel: dialog.model.deleteLabel
                onActionTapped: dialog.model.edit(swipeRow.index)
                onDestructiveTapped: dialog.model.remove(swipeRow.index)
                Item {
                    anchors.fill: parent
                    SiteIcon {
                        id: site
                        objectName: "history-site-icon"
                        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                        size: 18
                        address: swipeRow.modelData.url
                        iconBytes: swipeRow.site.icon
                    }
                    Column {
                        anchors { left: site.right; leftMargin: 14; right: share.left; rightMargin: 8
                                  verticalCenter: parent.verticalCenter }
                        spacing: 2
                        Text {
                            objectName: "history-site-name"
                            textFormat: Text.PlainText
                            width: parent.width
                            elide: Text.ElideRight
                            text: swipeRow.site.name || swipeRow.modelData.url
                            font.pixelSize: 15 * AppTheme.textScale
                            font.weight: Font.DemiBold
                            color: AppTheme.onSurface
                        }
                        // The login: its lifetime, then the callback's host, each after its icon.
                        Row {
                            objectName: "link-preset-meta"
                            visible: swipeRow.modelData.lifetime !== ""
                            width: parent.width
                            spacing: 4
                            DrawnIcon {
                                objectName: "link-meta-lifetime-icon"
                                width: 14
                                height: 14
                                anchors.verticalCenter: parent.verticalCenter
                                name: "lifetime"
                                color: AppTheme.onSurfaceVariant
                            }
                            Text {
                                objectName: "link-meta-lifetime"
                                textFormat: Text.PlainText
                                text: swipeRow.modelData.lifetime
                                font.pixelSize: 13 * AppTheme.textScale
                                color: AppTheme.onSurfaceVariant
                            }
                            Item { visible: swipeRow.modelData.callbackHost !== ""; width: 4; height: 1 }  // 12 px with the spacing
                            DrawnIcon {
                                objectName: "link-meta-callback-icon"
                                visible: swipeRow.modelData.callbackHost !== ""
                                width: 14
                                height: 14
                                anchors.verticalCenter: parent.verticalCenter
                                name: "callback"
                                color: AppTheme.onSurfaceVariant
                            }
                            Text {
                                objectName: "link-meta-callback"
                                visible: text !== ""
                                width: Math.max(0, parent.width - x)
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                text: swipeRow.modelData.callbackHost
                                font.pixelSize: 13 * AppTheme.textScale
                                color: AppTheme.onSurfaceVariant
                            }
                        }
                    }
                    ChatIconButton {
                        id: share
                        objectName: "link-history-share-" + swipeRow.index
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        drawing: "share"
                        drawingSize: 20
                        tip: dialog.model.shareLabel
                        onClicked: dialog.model.share(swipeRow.index)
                    }
                    Rectangle {
                        anchors { left: parent.left; leftMargin: 48; right: parent.right
                                  bottom: parent.bottom }
                        visible: swipeRow.index + 1 < swipeRow.ListView.view.count
                        height: 1
                        color: AppTheme.outlineVariant
                    }
                }
            }
        }
    }

    ListView {
        objectName: "link-history-list"
        visible: !dialog.model.sheet
        width: parent.width
        height: visible ? Math.min(contentHeight, 420) : 0
        clip: true
        model: dialog.model.sheet ? [] : dialog.model.rows
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            readonly property var site: dialog.model.sites[modelData.url]
            objectName: "link-history-entry-" + index
            width: ListView.view.width
            height: 52
            SiteIcon {
                id: siteIcon
                objectName: "history-site-icon"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                size: 16
                address: row.modelData.url
                iconBytes: row.site.icon
            }
            Column {
                anchors.left: siteIcon.right
                anchors.leftMargin: 12
                anchors.right: buttons.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    objectName: "history-site-name"
                    textFormat: Text.PlainText
                    width: parent.width
                    elide: Text.ElideRight
                    text: row.site.name || row.modelData.url
                    font.pixelSize: 14 * AppTheme.textScale
                    font.weight: Font.DemiBold
                    color: AppTheme.onSurface
                }
                Text {
                    textFormat: Text.PlainText
                    visible: text !== ""
                    width: parent.width
                    elide: Text.ElideRight
                    text: row.modelData.meta
                    font.pixelSize: 13 * AppTheme.textScale
                    color: AppTheme.onSurfaceVariant
                }
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                TextButton { text: dialog.model.editLabel; onClicked: dialog.model.edit(row.index) }
                TextButton { text: dialog.model.deleteLabel; onClicked: dialog.model.remove(row.index) }
                TextButton {
                    objectName: "link-history-send-" + row.modelData.url
                    text: dialog.model.shareLabel
                    onClicked: dialog.model.share(row.index)
                }
            }
        }
    }

    actions: [
        TextButton {
            objectName: "link-history-cancel"
            visible: !dialog.model.sheet
            text: dialog.model.cancelLabel
            onClicked: dialog.model.cancel()
        }
    ]
}
