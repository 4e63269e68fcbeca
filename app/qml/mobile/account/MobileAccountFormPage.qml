import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's "添加账号", for the current identity and for a new one alike:
// the account's fields under "账号" and "本机备注", and "创建" pinned at the
// bottom; the bar's actions are the caller's.
MobilePinnedPage {
    id: page
    required property AccountFields fields
    property bool busy: false
    property string submitName
    signal submitted()
    title: L10n.t("添加账号")

    function focusUsername() { form.focusUsername() }

    AccountFieldsForm {
        id: form
        width: parent.width
        sectioned: true
        fields: page.fields
        onSubmitted: page.submitted()
    }
    pinned: BigButton {
        objectName: page.submitName
        implicitHeight: 52
        text: L10n.t("创建")
        busy: page.busy
        onClicked: page.submitted()
    }
}
