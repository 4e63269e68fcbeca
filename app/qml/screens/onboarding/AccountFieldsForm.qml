import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The five fields of a new account, bound to an AccountFields model; the
// messages show after a submission.
Column {
    id: form
    required property AccountFields fields
    // The phone's form heads the account's fields with "账号" and the note with "本机备注".
    property bool sectioned: false
    signal submitted()
    spacing: 12

    function focusUsername() { username.input.forceActiveFocus() }

    component Field: Column {
        id: field
        property string label
        property string help
        property string error
        property alias text: input.text
        property alias echoMode: input.echoMode
        property alias input: input
        property string key
        property bool revealable: false
        width: form.width
        spacing: 4
        // As wide as the field, so that it lines up with the field's start in either direction.
        Text { textFormat: Text.PlainText; width: parent.width; text: field.label; color: AppTheme.onSurfaceVariant; font.pixelSize: 13 * AppTheme.textScale }
        TextField {
            id: input
            objectName: field.key
            width: parent.width
            font.pixelSize: 14 * AppTheme.textScale
            color: AppTheme.onSurface
            rightPadding: field.revealable ? 40 : 8
            background: Rectangle {
                radius: 8
                color: AppTheme.desktopFilledField
                border.width: field.error !== "" ? 1 : 0
                border.color: AppTheme.error
            }
            TextButton {
                objectName: field.key + "-eye"
                visible: field.revealable
                focusPolicy: Qt.NoFocus
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                implicitWidth: 36
                text: form.fields.passwordsHidden ? "👁" : "🙈"
                onClicked: form.fields.passwordsHidden = !form.fields.passwordsHidden
            }
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            visible: text !== ""
            text: field.error !== "" ? field.error : field.help
            color: field.error !== "" ? AppTheme.error : AppTheme.onSurfaceVariant
            font.pixelSize: 12 * AppTheme.textScale
            wrapMode: Text.Wrap
        }
    }

    component Section: Text {
        visible: form.sectioned
        width: form.width
        textFormat: Text.PlainText
        font.pixelSize: 13 * AppTheme.textScale
        font.weight: Font.DemiBold
        color: AppTheme.outline
    }

    Section { objectName: "account-section"; text: L10n.t("账号") }
    Field {
        id: username
        key: "account-username"
        label: L10n.t("用户名")
        help: L10n.t("3–100 位英文字母、数字、- 或 _，不区分大小写")
        error: form.fields.usernameError
        text: form.fields.username
        input.onTextEdited: { form.fields.username = input.text; input.text = form.fields.username }
    }
    Field {
        key: "add-account-nickname"
        label: L10n.t("昵称（可选）")
        help: L10n.t("好友看到的名字，不设置时显示用户名")
        text: form.fields.nickname
        input.maximumLength: 20
        input.onTextEdited: form.fields.nickname = input.text
    }
    Field {
        key: "account-password"
        label: L10n.t("密码（可选）")
        help: L10n.t("可以不填；填的话至少 {p0} 个字符。不会保存在任何地方，忘记就找不回这个账号", { p0: 12 })
        error: form.fields.passwordError
        text: form.fields.password
        echoMode: form.fields.passwordsHidden ? TextInput.Password : TextInput.Normal
        revealable: true
        input.onTextEdited: form.fields.password = input.text
    }
    Field {
        key: "account-password-again"
        label: L10n.t("再输一遍密码")
        error: form.fields.passwordAgainError
        text: form.fields.passwordAgain
        echoMode: form.fields.passwordsHidden ? TextInput.Password : TextInput.Normal
        revealable: true
        input.onTextEdited: form.fields.passwordAgain = input.text
    }
    Section { objectName: "account-note-section"; text: L10n.t("本机备注") }
    Field {
        key: "account-note"
        label: L10n.t("备注（可选）")
        help: L10n.t("只在本机显示，不会传输")
        text: form.fields.note
        input.onTextEdited: form.fields.note = input.text
        input.onAccepted: form.submitted()
    }
}
