import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The welcome step: create or import an identity, after agreeing.
OnboardingStep {
    id: welcome
    objectName: "welcome"
    required property ScreenPages screenPages
    required property WelcomeModel model
    title: "Sorvani Chat"
    subtitle: L10n.t("身份是 24 个随机助记词，不能加好友和聊天，用来派生账号、隔离本机加密数据。")
    maxContentWidth: 440

    Connections {
        target: welcome.model
        function onOpen(step) {
            if (step === "create") welcome.stack.push(quickCreate, { model: welcome.screenPages.newQuickCreate() })
            else welcome.stack.push(importStep, { model: welcome.screenPages.newImport() })
        }
    }
    Component { id: quickCreate; QuickCreateStep { screenPages: welcome.screenPages; stack: welcome.stack } }
    Component { id: importStep; ImportStep { stack: welcome.stack } }

    BigButton {
        objectName: "welcome-create"
        text: L10n.t("创建身份")
        onClicked: welcome.model.go("create")
    }
    BigButton {
        objectName: "welcome-import"
        outlined: true
        text: L10n.t("导入身份")
        onClicked: welcome.model.go("import")
    }
    Row {
        spacing: 4
        ThemeCheckBox {
            objectName: "welcome-agree"
            checked: welcome.model.agreed
            onToggled: welcome.model.agreed = checked
            padding: 0
        }
        AgreementText { anchors.verticalCenter: parent.verticalCenter }
    }
}
