import QtQuick
import QtQuick.Layouts
import Sorvani.App

// The single-choice dialog: header, a focused search (Enter takes the first
// row) and the list; a click chooses.
Item {
    id: dialog
    required property DesktopChooseOneModel model
    objectName: "desktop-choose-one"

    focus: true
    Keys.onEscapePressed: dialog.model.dismiss()

    Rectangle {
        objectName: "dialog-barrier"
        anchors.fill: parent
        color: "#66000000"
        MouseArea { anchors.fill: parent; onClicked: dialog.model.dismiss() }
    }

    Rectangle {
        objectName: "dialog-surface"
        anchors.centerIn: parent
        width: Math.min(380, dialog.width - 48)
        height: Math.min(520, dialog.height - 48)
        radius: 12
        clip: true
        color: AppTheme.desktopDialog
        MouseArea { anchors.fill: parent }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            DesktopPanelHeader {
                Layout.fillWidth: true
                title: dialog.model.title
                canClose: true
                onClose: dialog.model.dismiss()
            }
            Item { Layout.preferredHeight: 12 }
            DesktopSearchField {
                id: search
                objectName: "choose-one-search"
                Layout.fillWidth: true
                onTextChanged: dialog.model.search = text
                onSubmitted: dialog.model.submit()
                Component.onCompleted: focusField()
            }
            Item { Layout.preferredHeight: 4 }
            ListView {
                objectName: "choose-one-list"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: dialog.model.rows
                delegate: PickRow { checkable: false; onTapped: dialog.model.choose(itemId) }
            }
        }
    }
}
