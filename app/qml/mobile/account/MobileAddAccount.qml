import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's "添加账号" for the current identity: the account form, and
// "创建" pinned at the bottom.
Rectangle {
    id: page
    objectName: "mobile-add-account-page"
    required property AddAccountModel model
    signal back()
    color: AppTheme.dark ? AppTheme.surface : "white"

    Connections {
        target: page.model
        function onDone() { page.back() }
    }
    MobileAppBar { id: bar; width: parent.width; color: page.color; title: L10n.t("添加账号"); onBack: page.back() }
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
            fields: page.model.fields
            onSubmitted: page.model.submit()
        }
    }
    BigButton {
        id: submit
        objectName: "add-account-submit"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 20 }
        width: page.width - 40
        implicitHeight: 52
        text: L10n.t("创建")
        busy: page.model.busy
        onClicked: page.model.submit()
    }
}
