import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The first-run frame: the brand panel, and the steps on a page stack of
// their own beside it, starting at the welcome step.
Rectangle {
    id: frame
    objectName: "onboarding"
    required property ScreenPages screenPages
    color: AppTheme.desktopPanel

    OnboardingBrand {
        id: brand
        width: 360
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
    }

    StackView {
        id: steps
        objectName: "onboarding-steps"
        anchors { left: brand.right; right: parent.right; top: parent.top; bottom: parent.bottom }
        initialItem: WelcomeStep { screenPages: frame.screenPages; model: frame.screenPages.newWelcome(); stack: steps }
    }
}
