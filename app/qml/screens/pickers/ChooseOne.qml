import QtQuick
import QtQuick.Layouts
import Sorvani.App

// The single-choice dialog: a focused search (Enter takes the first row)
// and the list; a click chooses.
PickerFrame {
    id: dialog
    required property ChooseOneModel model
    objectName: "desktop-choose-one"
    title: model.title
    maxWidth: 380
    maxHeight: 520
    onDismissed: model.dismiss()

    SearchBox {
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
