import QtQuick
import Sorvani.App

// The phone's page of received links or notes: the title centred in the
// bar, then the items, newest first, between dividers; without any, the
// list's icon in a circle over its empty text.
Rectangle {
    id: page
    objectName: "mobile-received-" + (link ? "links" : "notes")
    required property ReceivedListModel model
    readonly property bool link: model.kind === ReceivedListModel.Links
    signal back()
    color: AppTheme.dark ? AppTheme.surface : "white"

    MobileAppBar {
        id: bar
        width: parent.width
        title: page.model.title
        centredTitle: true
        onBack: page.back()
    }
    ListView {
        objectName: "received-rows"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        clip: true
        model: page.model
        delegate: ReceivedShareRow {
            id: share
            required property int index
            required property var model
            objectName: "received-row-" + share.model.id
            width: ListView.view.width
            entry: share.model
            link: page.link
            onTapped: page.model.open(share.index)
            onHeld: page.model.showActions(share.index)
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 68 }
                visible: share.index < share.ListView.view.count - 1
                height: 1
                color: AppTheme.dark ? AppTheme.outlineVariant : "#EDEDED"
            }
        }
    }
    Column {
        objectName: "received-empty"
        visible: page.model.empty
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 14
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 84
            height: 84
            radius: 42
            color: AppTheme.surfaceContainerHigh
            Text {
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: page.model.emptyIcon
                font.pixelSize: 38
                color: AppTheme.outline
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: page.model.emptyText
            font.pixelSize: 15 * AppTheme.textScale
            color: AppTheme.outline
        }
    }
}
