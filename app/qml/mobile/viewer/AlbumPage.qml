import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// An album's own page: every item at full width on black, scrolled to the
// one tapped, the sender and the count above, and the album's menu.
FocusScope {
    id: albumPage
    required property AlbumPageModel model
    objectName: "album-page"
    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: albumPage.model.back()

    Rectangle {
        anchors.fill: parent
        color: "black"
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: (wheel) => wheel.accepted = true }
    }

    Item {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 52
        AlbumCircleButton {
            id: backButton
            objectName: "album-back"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            glyph: L10n.rightToLeft ? "→" : "←"
            label: L10n.t("返回")
            onTapped: albumPage.model.back()
        }
        Column {
            anchors { left: backButton.right; leftMargin: 12; right: menuButton.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
            Text {
                objectName: "album-title"
                width: parent.width
                textFormat: Text.PlainText
                text: albumPage.model.title
                elide: Text.ElideRight
                font.pixelSize: 16
                font.bold: true
                color: "white"
            }
            Text {
                objectName: "album-subtitle"
                width: parent.width
                textFormat: Text.PlainText
                text: albumPage.model.subtitle
                elide: Text.ElideRight
                font.pixelSize: 12
                color: Qt.rgba(1, 1, 1, 0.7)
            }
        }
        AlbumCircleButton {
            id: menuButton
            objectName: "album-menu"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            visible: albumPage.model.menu.length > 0
            glyph: "⋯"
            label: L10n.t("更多")
            onTapped: menu.open()
            PopoverMenu {
                id: menu
                y: menuButton.height + 4
                x: menuButton.width - width
                entries: albumPage.model.menu
                onChosen: (id) => albumPage.model.choose(id)
            }
        }
    }

    ListView {
        id: list
        objectName: "album-list"
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: parent.bottom }
        spacing: 6
        clip: true
        model: albumPage.model.items
        property bool placed: false
        onHeightChanged: place()
        Component.onCompleted: place()
        function place() {
            if (placed || width <= 0 || height <= 0) return
            placed = true
            forceLayout()
            contentY = albumPage.model.initialOffset(width, height) + originY
        }
        delegate: Item {
            id: item
            required property int index
            required property string messageId
            required property string kind
            required property real aspect
            required property var picture
            required property bool expired
            required property string timeText
            required property string duration
            required property bool working
            objectName: "album-item-" + messageId
            width: list.width
            height: list.width / aspect
            FlightTag.name: "media-" + item.messageId
            FlightTag.picture: item.picture
            Component.onCompleted: albumPage.model.showItem(index)

            Rectangle { anchors.fill: parent; color: "#1C1C1E" }
            BubblePicture { anchors.fill: parent; image: item.picture }
            Rectangle {
                objectName: "album-play"
                visible: item.kind === "video"
                anchors.centerIn: parent
                width: 56
                height: 56
                radius: 28
                color: Qt.rgba(0, 0, 0, 0.45)
                Text { anchors.centerIn: parent; textFormat: Text.PlainText; text: "▶"; font.pixelSize: 24; color: "white" }
            }
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                spacing: 6
                ShadowedText {
                    visible: item.kind === "video" && item.duration !== ""
                    textFormat: Text.PlainText
                    text: "🎬 " + item.duration
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: "white"
                    shadowColor: Qt.rgba(0, 0, 0, 0.6)
                }
                BusyIndicator { visible: item.working; running: visible; width: 14; height: 14 }
                Rectangle {
                    visible: item.expired
                    width: expiredText.implicitWidth + 12
                    height: expiredText.implicitHeight + 4
                    radius: 4
                    color: "#8C000000"
                    Text { id: expiredText; anchors.centerIn: parent; textFormat: Text.PlainText; text: L10n.t("文件已过期"); font.pixelSize: 12; color: "white" }
                }
            }
            ShadowedText {
                anchors { right: parent.right; rightMargin: 10; bottom: parent.bottom; bottomMargin: 8 }
                textFormat: Text.PlainText
                text: item.timeText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: "white"
                shadowColor: Qt.rgba(0, 0, 0, 0.6)
            }
            TapHandler { onTapped: albumPage.model.openItem(item.index) }
        }
    }
}
