import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's first page: the logo and title, "创建身份", the way to import
// an identity, and the agreement box that both ask for. A keyboard reaches
// all three with Tab, in the desktop's order.
Rectangle {
    id: welcome
    objectName: "mobile-welcome"
    required property WelcomeModel model
    color: AppTheme.dark ? AppTheme.surface : "white"

    function toggleAgreement() { welcome.model.agreed = !welcome.model.agreed }

    Column {
        id: top
        width: parent.width
        y: Math.max(24, parent.height * 0.14)
        spacing: 24
        Rectangle {
            objectName: "welcome-logo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200; height: 200; radius: 44
            gradient: Gradient {
                GradientStop { position: 0; color: "#12D799" }
                GradientStop { position: 1; color: "#037A46" }
            }
            Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "💬"; font.pixelSize: 96 }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: "Sorvani Chat"
            font.pixelSize: 32
            font.weight: Font.Black
            color: AppTheme.onSurface
        }
    }
    Column {
        anchors { left: parent.left; right: parent.right; bottom: agreement.top; margins: 24; bottomMargin: parent.height * 0.08 }
        spacing: 18
        FilledButton {
            objectName: "welcome-create"
            width: parent.width
            implicitHeight: 56
            text: L10n.t("创建身份")
            onClicked: welcome.model.go("create")
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Text {
                textFormat: Text.PlainText
                text: L10n.t("已有助记词？")
                font.pixelSize: 15 * AppTheme.textScale
                color: AppTheme.onSurfaceVariant
            }
            Text {
                objectName: "welcome-import"
                textFormat: Text.PlainText
                text: L10n.t("导入身份")
                font.pixelSize: 15 * AppTheme.textScale
                font.weight: Font.DemiBold
                color: AppTheme.primary
                font.underline: activeFocus
                activeFocusOnTab: true
                Keys.onSpacePressed: welcome.model.go("import")
                Keys.onReturnPressed: welcome.model.go("import")
                Keys.onEnterPressed: welcome.model.go("import")
                TapHandler { onTapped: welcome.model.go("import") }
                Accessible.role: Accessible.Link
                Accessible.name: text
                Accessible.onPressAction: welcome.model.go("import")
            }
        }
    }
    Row {
        id: agreement
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 28 }
        width: Math.min(implicitWidth, parent.width - 32)
        spacing: 6
        RoundCheck {
            id: box
            objectName: "welcome-agree"
            anchors.verticalCenter: parent.verticalCenter
            selected: welcome.model.agreed
            color: selected ? AppTheme.primary : "transparent"
            activeFocusOnTab: true
            Keys.onSpacePressed: welcome.toggleAgreement()
            Keys.onReturnPressed: welcome.toggleAgreement()
            Keys.onEnterPressed: welcome.toggleAgreement()
            TapHandler { onTapped: welcome.toggleAgreement() }
            Accessible.role: Accessible.CheckBox
            Accessible.checkable: true
            Accessible.checked: selected
            Accessible.onToggleAction: welcome.toggleAgreement()
            Rectangle {
                objectName: "welcome-agree-focus"
                visible: box.activeFocus
                anchors { fill: parent; margins: -3 }
                radius: width / 2
                color: "transparent"
                border.width: 2
                border.color: AppTheme.primary
            }
        }
        AgreementText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, welcome.width - 32 - box.width - 6)
            font.pixelSize: 12 * AppTheme.textScale
        }
    }
}
