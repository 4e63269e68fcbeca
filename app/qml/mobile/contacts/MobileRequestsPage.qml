import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's requests page ("联系人请求"): pill tabs between received and
// sent requests, one card per request. A received card answers on the card
// and has the "更多" menu; a sent one shows where it stands and its note.
Rectangle {
    id: page
    objectName: "mobile-requests"
    required property ScreenPages screenPages
    signal back()
    property RequestsPageModel model: screenPages.newRequestsPage(page, true)
    color: AppTheme.settingsBackground

    MobileAppBar { id: bar; width: parent.width; title: page.model ? page.model.title : ""; onBack: page.back() }
    PillTabs {
        id: tabs
        objectName: "mobile-requests-tabs"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; leftMargin: 12; rightMargin: 12 }
        labels: page.model ? page.model.filters.map(filter => filter.label) : []
        selected: page.model && page.model.sentShown ? 1 : 0
        onChanged: (index) => page.model.showSent(index === 1)
    }
    EmptyState {
        objectName: "mobile-requests-empty"
        visible: page.model && page.model.empty
        anchors { left: parent.left; right: parent.right; top: tabs.bottom; bottom: parent.bottom }
        icon: "📭"
        text: page.model ? page.model.emptyText : ""
    }
    ListView {
        anchors { left: parent.left; right: parent.right; top: tabs.bottom; bottom: parent.bottom; topMargin: 10 }
        clip: true
        spacing: 10
        model: page.model ? page.model.rows : null
        delegate: Rectangle {
            id: card
            required property var model
            objectName: "mobile-request-" + card.model.key
            x: 12
            width: ListView.view.width - 24
            implicitHeight: lines.implicitHeight + 28
            radius: 12
            color: AppTheme.settingsCard
            TapHandler { onTapped: page.model.open(card.model.key) }
            Column {
                id: lines
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
                spacing: 8
                Item {
                    width: parent.width
                    height: Math.max(names.implicitHeight, 32)
                    Column {
                        id: names
                        anchors { left: parent.left; right: corner.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        spacing: 2
                        Text {
                            width: parent.width
                            textFormat: Text.PlainText
                            text: card.model.name
                            elide: Text.ElideRight
                            font.pixelSize: 16 * AppTheme.textScale
                            font.bold: true
                            color: AppTheme.onSurface
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: card.model.when
                            font.pixelSize: 12 * AppTheme.textScale
                            color: AppTheme.outline
                        }
                    }
                    Item {
                        id: corner
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        width: card.model.received ? 32 : chip.implicitWidth + 16
                        height: 32
                        Rectangle {
                            visible: !card.model.received
                            anchors.centerIn: parent
                            width: parent.width
                            height: 24
                            radius: 12
                            color: AppTheme.surfaceContainerHighest
                            Text { id: chip; objectName: "mobile-request-chip"; anchors.centerIn: parent; textFormat: Text.PlainText; text: card.model.chip; font.pixelSize: 12; color: AppTheme.onSurfaceVariant }
                        }
                        ToolButton {
                            id: more
                            objectName: "mobile-request-more"
                            visible: card.model.received
                            anchors.fill: parent
                            flat: true
                            text: "⋯"
                            background: Rectangle { radius: 16; color: more.down ? AppTheme.desktopHover : "transparent" }
                            Accessible.name: page.model.moreLabel
                            onClicked: {
                                const at = more.mapToItem(null, 0, more.height)
                                page.model.more(card.model.key, at.x, at.y)
                            }
                        }
                    }
                }
                Text {
                    visible: !card.model.received && card.model.text !== ""
                    textFormat: Text.PlainText
                    text: L10n.t("你的留言")
                    font.pixelSize: 12 * AppTheme.textScale
                    color: AppTheme.outline
                }
                Rectangle {
                    visible: card.model.text !== ""
                    width: parent.width
                    height: greeting.implicitHeight + 16
                    radius: 8
                    color: AppTheme.desktopField
                    Text {
                        id: greeting
                        x: 10
                        y: 8
                        width: parent.width - 20
                        textFormat: Text.PlainText
                        text: card.model.text
                        wrapMode: Text.Wrap
                        font.pixelSize: 14 * AppTheme.textScale
                        color: AppTheme.onSurface
                    }
                }
                Row {
                    visible: card.model.received
                    width: parent.width
                    spacing: 10
                    TextButton {
                        objectName: "mobile-request-decline"
                        width: (parent.width - 10) / 2
                        text: page.model.declineLabel
                        onClicked: page.model.decline(card.model.key)
                    }
                    ConfirmButton {
                        objectName: "mobile-request-accept"
                        width: (parent.width - 10) / 2
                        text: page.model.acceptLabel
                        onClicked: page.model.accept(card.model.key)
                    }
                }
            }
        }
    }
}
