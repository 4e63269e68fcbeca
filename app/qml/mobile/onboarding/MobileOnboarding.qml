import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's first run: the welcome page, and above it the onboarding
// steps, which lay themselves out for the phone's width.
StackView {
    id: steps
    objectName: "mobile-onboarding"
    required property ScreenPages screenPages
    // Pages change at once, as on the phone's page stack.
    pushEnter: Transition {}
    pushExit: Transition {}
    popEnter: Transition {}
    popExit: Transition {}

    initialItem: MobileWelcome {
        id: welcome
        model: steps.screenPages.newWelcome()
        Connections {
            target: welcome.model
            function onOpen(step) {
                if (step === "create") steps.push(quickCreate, { model: steps.screenPages.newQuickCreate() })
                else steps.push(importStep, { model: steps.screenPages.newImport() })
            }
        }
    }
    Component { id: quickCreate; QuickCreateStep { screenPages: steps.screenPages; stack: steps } }
    Component { id: importStep; ImportStep { stack: steps } }
}
