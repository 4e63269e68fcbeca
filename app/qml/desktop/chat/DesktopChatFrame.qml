import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The layout of every conversation: a 60 px header (avatar, title,
// subtitle, actions, the info button), the banners, the message area with
// the composer under it, and the 360 px side panel while one is shown.
Rectangle {
    id: frame
    objectName: "chat-frame"
    property alias avatar: avatarSlot.data
    property string title
    // A small tag after the title ("通知" of a notice thread); empty for none.
    property string tag
    property string subtitle
    property alias actions: actionSlot.data
    property alias banners: bannerColumn.data
    property alias body: bodySlot.data
    property alias composer: composerSlot.data
    // Files dropped on the message area or the composer go to the composer.
    required property DropAreaModel dropModel
    property alias panel: panelSlot.data
    property bool panelShown: false
    property string infoTooltip
    signal info()
    color: AppTheme.desktopPanel
    focus: true
    Keys.onEscapePressed: (event) => {
        event.accepted = frame.panelShown
        if (frame.panelShown) frame.info()
    }

    Item {
        id: conversation
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: parent.width - (frame.panelShown ? 361 : 0)

        Rectangle {
            id: header
            objectName: "chat-header"
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 60
            color: AppTheme.desktopPanel
            Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: AppTheme.desktopBorder }
            Item {
                id: titleArea
                objectName: "chat-header-title-area"
                anchors { left: parent.left; leftMargin: 16; right: actionSlot.left; top: parent.top; bottom: parent.bottom }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: frame.info() }
                Accessible.role: Accessible.Button
                Accessible.name: frame.title
                Accessible.description: frame.subtitle
                Accessible.onPressAction: frame.info()
                Item {
                    id: avatarSlot
                    anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                    width: childrenRect.width
                    height: childrenRect.height
                }
                Column {
                    anchors { left: avatarSlot.right; leftMargin: 12; right: parent.right; verticalCenter: parent.verticalCenter }
                    Row {
                        width: parent.width
                        spacing: 8
                        Text {
                            objectName: "chat-title"
                            width: Math.min(implicitWidth, parent.width - (tagLabel.visible ? tagLabel.width + 8 : 0))
                            text: frame.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 16 * AppTheme.textScale
                            font.weight: Font.DemiBold
                            color: AppTheme.onSurface
                        }
                        KindTag {
                            id: tagLabel
                            objectName: "chat-tag"
                            label: frame.tag
                            visible: frame.tag !== ""
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Text {
                        objectName: "chat-subtitle"
                        visible: frame.subtitle !== ""
                        width: parent.width
                        text: frame.subtitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 12.5 * AppTheme.textScale
                        color: AppTheme.outline
                    }
                }
            }
            Row {
                id: actionSlot
                anchors { right: infoButton.left; verticalCenter: parent.verticalCenter }
            }
            ChatIconButton {
                id: infoButton
                objectName: "chat-info"
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                text: "ⓘ"
                font.pixelSize: 18
                checked: frame.panelShown
                tip: frame.infoTooltip
                onClicked: frame.info()
            }
        }
        Column {
            id: bannerColumn
            anchors { left: parent.left; right: parent.right; top: header.bottom }
        }
        ChatDropArea {
            anchors { left: parent.left; right: parent.right; top: bannerColumn.bottom; bottom: parent.bottom }
            model: frame.dropModel
            Rectangle {
                objectName: "chat-body"
                anchors { left: parent.left; right: parent.right; top: parent.top; bottom: composerSlot.top }
                color: AppTheme.dark ? "#0B0C0E" : "#F2F2F5"
                Item { id: bodySlot; anchors.fill: parent }
            }
            Item {
                id: composerSlot
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: childrenRect.height
            }
        }
    }
    Rectangle {
        visible: frame.panelShown
        anchors { left: conversation.right; top: parent.top; bottom: parent.bottom }
        width: 1
        color: AppTheme.desktopBorder
    }
    Item {
        id: panelSlot
        objectName: "chat-side-panel"
        visible: frame.panelShown
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: 360
        clip: true
    }
}
