import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's first run: the welcome page, and above it the phone's
// "添加账号" without an identity, whose "高级创建" leads through the recovery
// phrase, and "导入身份".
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
    Component { id: quickCreate; MobileQuickCreate { screenPages: steps.screenPages; stack: steps } }
    Component { id: importStep; MobileImport { stack: steps } }
}
