import QtQuick
import Sorvani.App

// A switch page of the phone's settings (the identity's notifications): one
// card of rows, each with its switch; a tap on the row turns it over.
Rectangle {
    id: page
    objectName: "mobile-settings-switches"
    required property SwitchPaneListModel model
    signal back()
    color: AppTheme.settingsBackground

    MobileAppBar { id: bar; width: parent.width; centredTitle: true; title: page.model ? page.model.title : ""; onBack: page.back() }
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
                    required property string key
                    required title
                    required subtitle
                    required property bool on
                    objectName: key
                    width: card.width
                    titleSize: 17
                    valueSize: 15
                    endInset: 16
                    tappable: true
                    trailingElement: switchEnd
                    onTapped: page.model.toggle(key, !on)
                    Component {
                        id: switchEnd
                        SettingsSwitch {
                            objectName: key + "-switch"
                            checked: on
                            onToggled: page.model.toggle(key, checked)
                        }
                    }
                }
            }
        }
    }
}
