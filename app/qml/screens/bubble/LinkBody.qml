import QtQuick
import Sorvani.App

// A web address sent as a message, with the page's name and icon.
LinkText {
    id: linkBody
    required property MessageBubbleModel model
    required property var colors
    // The widest the content may be.
    required property real maxWidth
    objectName: "bubble-link"
    width: Math.min(implicitWidth, maxWidth)
    address: linkBody.model.link.address
    pageName: linkBody.model.link.name
    iconBytes: linkBody.model.link.icon
    marked: linkBody.model.link.marked
    textColor: linkBody.colors.text
    onActivated: linkBody.model.openLink()
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
