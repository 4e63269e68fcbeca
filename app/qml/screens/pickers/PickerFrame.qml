import QtQuick
import QtQuick.Layouts
import Sorvani.App

// The frame of the pickers over a barrier: a rounded, clipped surface with
// a header (title, close) and the picker's content below it. Escape, the
// close button and a click outside dismiss it. A focus scope, as the
// dialogs' frame is.
FocusScope {
    id: frame
    property string title
    property real maxWidth
    property real maxHeight
    default property alias content: body.data
    signal dismissed()

    focus: true
    Keys.onEscapePressed: frame.dismissed()

    Rectangle {
        objectName: "dialog-barrier"
        anchors.fill: parent
        color: "#66000000"
        // Takes the hover too, so that no tooltip of what lies under the dialog stays drawn.
        MouseArea { anchors.fill: parent; hoverEnabled: true; onClicked: frame.dismissed() }
    }

    Rectangle {
        objectName: "dialog-surface"
        anchors.centerIn: parent
        width: Math.min(frame.maxWidth, frame.width - 48)
        height: Math.min(frame.maxHeight, frame.height - 48)
        radius: 12
        clip: true
        color: AppTheme.desktopDialog
        MouseArea { anchors.fill: parent }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            PanelHeader {
                Layout.fillWidth: true
                title: frame.title
                canClose: true
                onClose: frame.dismissed()
            }
            Item { Layout.preferredHeight: 12 }
            ColumnLayout {
                id: body
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0
            }
        }
    }
}
