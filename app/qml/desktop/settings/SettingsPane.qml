import QtQuick
import Sorvani.App

// The pane page of a settings key the settings build themselves: the
// language and appearance choices, the notification and privacy switches.
Item {
    id: page
    required property string name
    // A ChoicePaneListModel or a SwitchPaneListModel, by name: the two share no type.
    required property QtObject model
    Loader {
        anchors.fill: parent
        active: page.model !== null
        sourceComponent: page.name === "lang" || page.name === "theme" ? choices : switches
        Component { id: choices; ChoicePane { model: page.model } }
        Component { id: switches; SwitchPane { model: page.model } }
    }
}
