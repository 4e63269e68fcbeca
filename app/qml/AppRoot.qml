import QtQuick
import Sorvani.App

// The window's root: the theme, the placeholder page until the application
// state arrives, and the overlays above every page.
Rectangle {
    id: root
    objectName: "app-root"
    color: AppTheme.desktopPanel

    AppShell { id: shell }

    DesktopEmpty {
        objectName: "placeholder"
        anchors.centerIn: parent
        icon: "💬"
        text: "Sorvani Chat"
    }

    DialogLayer { anchors.fill: parent }
    ProgressOverlay { anchors.fill: parent }
    SnackBar {}
}
