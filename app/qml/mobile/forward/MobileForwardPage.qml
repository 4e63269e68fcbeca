import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's forward page over the window: the title with "全选", the
// search, the destinations with their ticks, and the count with the send
// button at the bottom.
FocusScope {
    id: screen
    required property ForwardPageModel model
    objectName: "forward-page"
    focus: true
    Keys.onEscapePressed: screen.model.back()

    Rectangle { anchors.fill: parent; color: AppTheme.surface; MouseArea { anchors.fill: parent } }

    MobileAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: screen.model.title
        onBack: screen.model.back()
        actions: [
            ToolButton {
                objectName: "forward-select-all"
                visible: screen.model.rows.length > 0
                enabled: !screen.model.sending
                flat: true
                background: null
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: screen.model.allSelected ? L10n.t("取消全选") : L10n.t("全选")
                    font.pixelSize: 15 * AppTheme.textScale
                    color: parent.enabled ? AppTheme.primary : AppTheme.outline
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: screen.model.toggleAll()
            }
        ]
    }

    Rectangle {
        id: searchBox
        anchors { left: parent.left; right: parent.right; top: bar.bottom; margins: 12 }
        height: 40
        radius: 12
        color: AppTheme.dark ? AppTheme.surfaceContainerHighest : "#EFF0F2"
        Text {
            id: glass
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: "🔍"
            font.pixelSize: 14
            color: AppTheme.outline
        }
        TextField {
            objectName: "forward-search"
            anchors { left: glass.right; leftMargin: 6; right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            placeholderText: L10n.t("搜索")
            placeholderTextColor: AppTheme.outline
            color: AppTheme.onSurface
            background: null
            font.pixelSize: 15
            text: screen.model.search
            onTextChanged: screen.model.search = text
        }
    }
    Rectangle {
        id: band
        anchors { left: parent.left; right: parent.right; top: searchBox.bottom; topMargin: 12 }
        height: 8
        color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "#F2F3F5"
    }

    Text {
        objectName: "forward-none"
        visible: !screen.model.hasTargets
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: L10n.t("没有可以转发的会话")
        font.pixelSize: 15 * AppTheme.textScale
        color: AppTheme.outline
    }

    ListView {
        id: list
        objectName: "forward-list"
        anchors { left: parent.left; right: parent.right; top: band.bottom; bottom: footer.top }
        clip: true
        model: screen.model.rows
        onMovementStarted: forceActiveFocus()
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            objectName: "forward-row-" + modelData.key
            width: list.width
            height: 60
            ChatAvatar {
                id: face
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                avatarRadius: 20
                seed: row.modelData.avatar.seed || ""
                label: row.modelData.avatar.label || ""
                picked: row.modelData.avatar.picked || ""
                picture: row.modelData.avatar.picture || ""
            }
            Row {
                anchors { left: face.right; leftMargin: 16; right: check.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                spacing: 8
                Text {
                    width: Math.min(implicitWidth, parent.width - (tag.visible ? tag.width + 8 : 0))
                    textFormat: Text.PlainText
                    text: row.modelData.name
                    elide: Text.ElideRight
                    font.pixelSize: 16 * AppTheme.textScale
                    color: AppTheme.onSurface
                }
                KindTag {
                    id: tag
                    visible: row.modelData.group
                    anchors.verticalCenter: parent.verticalCenter
                    label: L10n.t("群组||标签")
                }
            }
            RoundCheck {
                id: check
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                selected: row.modelData.checked
            }
            Rectangle {
                visible: row.index > 0
                x: 72
                width: parent.width - 72
                height: 0.5
                color: AppTheme.outlineVariant
            }
            TapHandler { enabled: !screen.model.sending; onTapped: screen.model.toggle(row.modelData.key) }
        }
    }

    Rectangle {
        id: footer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 76
        color: AppTheme.surface
        Rectangle { width: parent.width; height: 0.5; color: AppTheme.outlineVariant }
        Text {
            objectName: "forward-count"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.StyledText
            text: screen.model.countPieces[0] + "<b>" + screen.model.count + "</b>" + screen.model.countPieces[1]
            font.pixelSize: 15 * AppTheme.textScale
            color: AppTheme.onSurface
        }
        Button {
            id: sendButton
            objectName: "forward-send"
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            enabled: screen.model.canSend
            onClicked: screen.model.send()
            contentItem: Item {
                implicitWidth: label.implicitWidth
                implicitHeight: label.implicitHeight
                Text {
                    id: label
                    anchors.centerIn: parent
                    visible: !screen.model.sending
                    textFormat: Text.PlainText
                    text: screen.model.sendLabel
                    font.pixelSize: 16 * AppTheme.textScale
                    font.bold: true
                    color: AppTheme.onPrimary
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: screen.model.sending
                    running: visible
                    width: 20
                    height: 20
                }
            }
            background: Rectangle {
                implicitWidth: 130
                implicitHeight: 52
                radius: 18
                color: sendButton.enabled || screen.model.sending ? AppTheme.primary : AppTheme.disabled
            }
        }
    }
}
