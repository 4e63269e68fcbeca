import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's settings page: its cards of rows, the "退出身份" card and the
// version line. Rows open their pages through the model.
Rectangle {
    id: page
    objectName: "mobile-settings"
    required property SettingsListModel model
    signal back()
    color: AppTheme.settingsBackground

    MobileAppBar { id: bar; width: parent.width; title: page.model ? page.model.title : ""; onBack: page.back() }
    Flickable {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: content
            x: 12
            y: 4
            width: page.width - 24
            spacing: 12
            Repeater {
                model: 6
                delegate: SettingsGroup {
                    id: card
                    required property int index
                    width: content.width
                    Repeater {
                        model: page.model
                        delegate: SettingsRow {
                            required property string key
                            required title
                            required subtitle
                            required value
                            required property int group
                            required property string trailing
                            required property bool on
                            // Each card holds every row, shown or not: only the shown one carries the name.
                            objectName: shown ? "settings-" + key : ""
                            shown: group === card.index + 1
                            width: card.width
                            tappable: true
                            trailingElement: trailing === "switch" ? switchEnd : null
                            onTapped: page.model.activate(key)
                            Component {
                                id: switchEnd
                                SettingsSwitch {
                                    objectName: shown ? key + "-switch" : ""
                                    checked: on
                                    onToggled: page.model.setSwitch(key, checked)
                                }
                            }
                        }
                    }
                }
            }
            Repeater {
                model: page.model
                delegate: SettingsActionCard {
                    required property string key
                    required property string title
                    objectName: visible ? "settings-card-" + key : ""
                    width: content.width
                    visible: key === "leave"
                    label: title
                    onTapped: page.model.activate(key)
                }
            }
            Text {
                objectName: "settings-version"
                width: content.width
                topPadding: 8
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: page.model ? page.model.versionLine : ""
                font.pixelSize: 12
                color: AppTheme.outline
            }
        }
    }
}
