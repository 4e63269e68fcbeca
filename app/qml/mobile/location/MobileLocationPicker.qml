import QtQuick
import Sorvani.App

// "发送位置" filling the phone's window, over the page that asked; the back
// arrow or Escape leaves it without a place.
FocusScope {
    id: picker
    required property LocationPickerDialogModel model
    objectName: "mobile-location-picker"

    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: picker.model.close()

    Rectangle {
        anchors.fill: parent
        color: AppTheme.surface
        // The page below takes no pointer while this one shows.
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: (wheel) => wheel.accepted = true }
    }
    LocationPickerPage {
        anchors.fill: parent
        model: picker.model
        closeGlyph: L10n.rightToLeft ? "›" : "‹"
    }
}
