import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's first run: the welcome page, and above it the onboarding
// steps, which lay themselves out for the phone's width.
StackView {
    id: steps
    objectName: "mobile-onboarding"
    required property ApplicationRoot appRoot
    // Pages change at once, as on the phone's page stack.
    pushEnter: Transition {}
    pushExit: Transition {}
    popEnter: Transition {}
    popExit: Transition {}

    initialItem: MobileWelcome {
        id: welcome
        model: steps.appRoot.newWelcome()
        Connections {
            target: welcome.model
            function onOpen(step) {
                if (step === "create") steps.push(quickCreate, { model: steps.appRoot.newQuickCreate() })
                else steps.push(importStep, { model: steps.appRoot.newImport() })
            }
        }
    }
    Component { id: quickCreate; QuickCreateStep { appRoot: steps.appRoot; stack: steps } }
    Component { id: importStep; ImportStep { stack: steps } }
}
