import QtQuick
import Sorvani.App

// Shows the open dialogs and menus of the UI host over the window, the
// newest on top (on the phone, those opened while a call page covers it).
Item {
    id: dialogLayer
    z: 10

    // Every pointer handler under a press sees it, even below the dialog
    // whose barrier took it: while one is open, what lies under the layer
    // is disabled, and given back as it was once the last one closes.
    readonly property bool covering: dialogs.count > 0
    property var disabledBelow: []
    onCoveringChanged: {
        if (covering) {
            const below = []
            const siblings = dialogLayer.parent.children
            for (let i = 0; i < siblings.length; ++i) {
                const sibling = siblings[i]
                if (sibling !== dialogLayer && sibling.z < dialogLayer.z && sibling.enabled) below.push(sibling)
            }
            for (const sibling of below) sibling.enabled = false
            disabledBelow = below
        } else {
            for (const sibling of disabledBelow) if (sibling) sibling.enabled = true
            disabledBelow = []
        }
    }

    // The keys belong to the newest dialog; when it closes they go to the
    // dialog below, or back to where they were before the first one opened.
    property Item keysOutside: null

    function holds(outer, item) {
        for (let at = item; at; at = at.parent) {
            if (at === outer) return true
        }
        return false
    }
    function giveKeysToTop() {
        const top = dialogs.count > 0 ? dialogs.itemAt(dialogs.count - 1) : null
        if (top && top.item) top.item.forceActiveFocus()
        else if (keysOutside) keysOutside.forceActiveFocus()
    }

    Connections {
        target: dialogLayer.Window.window
        function onActiveFocusItemChanged() {
            const focused = dialogLayer.Window.activeFocusItem
            // The window's root has the keys only once what had them went
            // (a dialog's focused button): no place to give them back to.
            if (focused && focused !== dialogLayer.Window.contentItem && !dialogLayer.holds(dialogLayer, focused))
                dialogLayer.keysOutside = focused
        }
    }

    Repeater {
        id: dialogs
        model: WindowUi.dialogs
        onItemRemoved: Qt.callLater(dialogLayer.giveKeysToTop)
        delegate: DialogView {
            anchors.fill: dialogLayer
            // A dialog that focused one of its own fields keeps it that way.
            onLoaded: if (!dialogLayer.holds(item, dialogLayer.Window.activeFocusItem)) item.forceActiveFocus()
        }
    }
}
