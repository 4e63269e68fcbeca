import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// Quick creation: a new identity and its first account from one form.
OnboardingStep {
    id: quick
    objectName: "quick-create"
    required property ScreenPages screenPages
    required property QuickCreateModel model
    title: L10n.t("创建账号")
    maxContentWidth: 440

    topRight: TextButton {
        objectName: "advanced-create"
        text: L10n.t("高级创建")
        enabled: !quick.model.busy
        onClicked: quick.stack.push(createMaster)
    }
    Component { id: createMaster; CreateMasterStep { screenPages: quick.screenPages; stack: quick.stack } }

    // Later: a page pushed without a transition is activated before it shows,
    // and a hidden field takes no focus.
    StackView.onActivated: Qt.callLater(form.focusUsername)

    AccountFieldsForm {
        id: form
        width: parent.width
        fields: quick.model.fields
        onSubmitted: quick.model.submit()
    }
    BigButton {
        objectName: "quick-create-submit"
        text: L10n.t("创建")
        busy: quick.model.busy
        onClicked: quick.model.submit()
    }
}
