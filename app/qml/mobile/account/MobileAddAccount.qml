import QtQuick
import Sorvani.App

// The phone's "添加账号" for the current identity; it closes once the
// account is made.
MobileAccountFormPage {
    id: page
    objectName: "mobile-add-account-page"
    required property AddAccountModel model
    fields: model.fields
    busy: model.busy
    submitName: "add-account-submit"
    onSubmitted: model.submit()

    Connections {
        target: page.model
        function onDone() { page.back() }
    }
}
