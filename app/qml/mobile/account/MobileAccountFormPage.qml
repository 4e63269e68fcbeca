import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's "添加账号", for the current identity and for a new one alike:
// the account's fields under "账号" and "本机备注", and "创建" pinned at the
// bottom; the bar's actions are the caller's.
Rectangle {
    id: page
    required property AccountFields fields
    property bool busy: false
    property string submitName
    property alias actions: bar.actions
    signal back()
    signal submitted()
    color: AppTheme.dark ? AppTheme.surface : "white"

    function focusUsername() { form.focusUsername() }

    MobileAppBar { id: bar; width: parent.width; color: page.color; centredTitle: true; title: L10n.t("添加账号"); onBack: page.back() }
    Flickable {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: submit.top; bottomMargin: 12 }
        contentHeight: form.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        AccountFieldsForm {
            id: form
            x: 20
            y: 16
            width: page.width - 40
            sectioned: true
            fields: page.fields
            onSubmitted: page.submitted()
        }
    }
    BigButton {
        id: submit
        objectName: page.submitName
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 20 }
        width: page.width - 40
        implicitHeight: 52
        text: L10n.t("创建")
        busy: page.busy
        onClicked: page.submitted()
    }
}
