import QtQuick
import Sorvani.App

// A choice page of the phone's settings (language, home layout, appearance):
// one card, the choice in force checked, the others an empty box. A tap
// closes the page; the model stores only a choice that differs.
Rectangle {
    id: page
    objectName: "mobile-settings-choice"
    required property ChoicePaneListModel model
    signal back()
    color: AppTheme.settingsBackground

    MobileAppBar { id: bar; width: parent.width; title: page.model ? page.model.title : ""; onBack: page.back() }
    Flickable {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: card.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        SettingsGroup {
            id: card
            x: 12
            y: 4
            width: page.width - 24
            Repeater {
                model: page.model
                delegate: SettingsRow {
                    id: choice
                    required property int index
                    required property string key
                    required property string label
                    required property bool selected
                    objectName: "choice-" + key
                    width: card.width
                    title: label
                    titleSize: 17
                    valueSize: 15
                    endInset: 16
                    tappable: true
                    trailingElement: selected ? checkMark : emptyBox
                    onTapped: {
                        const chosen = index
                        const model = page.model
                        page.back()
                        model.choose(chosen)
                    }
                }
            }
        }
    }
    Component {
        id: checkMark
        Text { objectName: "choice-check"; textFormat: Text.PlainText; text: "✓"; font.pixelSize: 18; font.bold: true; color: AppTheme.primary }
    }
    Component {
        id: emptyBox
        Item { implicitWidth: 18; implicitHeight: 18 }
    }
}
