import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's quick creation: "添加账号" without an identity makes one from
// fresh words and its first account; "高级创建" in the bar takes the way
// through the recovery phrase.
MobileAccountFormPage {
    id: quick
    objectName: "quick-create"
    required property ScreenPages screenPages
    required property QuickCreateModel model
    required property StackView stack
    fields: model.fields
    busy: model.busy
    submitName: "quick-create-submit"
    onSubmitted: model.submit()
    onBack: stack.pop()
    // Later: a page pushed without a transition is activated before it shows,
    // and a hidden field takes no focus.
    StackView.onActivated: {
        console.info("onboarding step shown:", objectName)
        Qt.callLater(quick.focusUsername)
    }

    actions: TextButton {
        objectName: "advanced-create"
        text: L10n.t("高级创建")
        enabled: !quick.model.busy
        onClicked: quick.stack.push(createMaster)
    }
    Component { id: createMaster; MobileCreateMaster { screenPages: quick.screenPages; stack: quick.stack } }
}
