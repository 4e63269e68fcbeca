import QtQuick
import Sorvani.App

// The phone's page of a received contact card ("名片"): the card's content
// under the bar with the back button.
Rectangle {
    id: page
    required property CardDialogModel model
    objectName: "contact-card-screen"
    color: AppTheme.settingsBackground
    // Over the pages, as a pushed page is.
    MouseArea { anchors.fill: parent }

    MobileAppBar {
        id: bar
        width: parent.width
        title: page.model.title
        onBack: page.model.close()
    }
    Flickable {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 64
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        CardContent {
            id: content
            x: 24
            y: 32
            width: page.width - 48
            model: page.model
        }
    }
}
