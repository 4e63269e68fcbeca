import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The pane page of a started contact copy, from the add-friend pane.
PanePage {
    id: page
    objectName: "contact-copy-progress-page"
    required property ScreenPages screenPages
    required property string uid
    title: L10n.t("复制联系人")

    Loader {
        id: progress
        x: 20
        width: parent.width - 40
        property ContactCopyProgressModel model: page.screenPages.newContactCopyProgress(page.uid, page)
        sourceComponent: model ? progressView : null
        Component { id: progressView; ContactCopyProgressView { model: progress.model } }
    }
}
