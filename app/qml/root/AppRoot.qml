import QtQuick
import Sorvani.App

// The window's root: the theme, onboarding while there is no current
// identity and the home once there is one, and the overlays above both.
Rectangle {
    id: root
    objectName: "app-root"
    color: AppTheme.desktopPanel
    property alias appRoot: application

    AppShell { id: shell; themeMode: application.themeMode; textSize: application.textSize }
    ApplicationRoot { id: application }

    // A right-to-left language mirrors the whole window: set on its content
    // item, the mirroring reaches the popups in its overlay as well.
    Binding {
        target: root.Window.contentItem
        property: "LayoutMirroring.enabled"
        value: L10n.rightToLeft
    }
    Binding {
        target: root.Window.contentItem
        property: "LayoutMirroring.childrenInherit"
        value: true
    }

    EmptyState {
        objectName: "placeholder"
        visible: application.page === ApplicationRoot.Starting
        anchors.centerIn: parent
        icon: "💬"
        text: "Sorvani Chat"
    }
    EmptyState {
        objectName: "start-up-failed"
        visible: application.page === ApplicationRoot.Failed
        anchors.centerIn: parent
        icon: "⚠"
        text: application.failure
    }
    Loader {
        anchors.fill: parent
        active: application.page === ApplicationRoot.Onboarding
        sourceComponent: application.presentation === ApplicationRoot.Mobile ? mobileOnboarding : desktopOnboarding
        Component { id: desktopOnboarding; OnboardingFrame { screenPages: application.screenPages } }
        Component { id: mobileOnboarding; MobileOnboarding { screenPages: application.screenPages } }
    }
    Loader {
        anchors.fill: parent
        active: application.page === ApplicationRoot.Home && application.presentation === ApplicationRoot.Desktop
        sourceComponent: DesktopHome { screenPages: application.screenPages; desktopPages: application.desktopPages }
    }
    Loader {
        anchors.fill: parent
        active: application.page === ApplicationRoot.Home && application.presentation === ApplicationRoot.Mobile
        sourceComponent: MobileRoot {
            screenPages: application.screenPages
            mobilePages: application.mobilePages
            dialogView: Component { DialogView {} }
        }
    }

    CallLayer {
        anchors.fill: parent
        pages: application.callPages
        mobile: application.presentation === ApplicationRoot.Mobile
    }
    GroupCallLayer {
        anchors.fill: parent
        pages: application.groupCallPages
        mobile: application.presentation === ApplicationRoot.Mobile
    }
    DialogLayer { anchors.fill: parent }
    ProgressOverlay { anchors.fill: parent }
    SnackBar {}
}
