import QtQuick

// One kind of page in the home's right pane. Each opening of a key of its
// kind makes a fresh page, of the shown key too. The page keeps the key it
// was made for: the home notifies at every change of the state, and a page
// made anew each time would lose its draft, reply and panel.
Loader {
    id: paneLoader
    required property var homeModel
    // Whether a pane key is one of this loader's.
    required property var accepts
    // The page of a key of this kind: one component, or one chosen by the key.
    property Component page: null
    property var pageFor: function (key) { return paneLoader.page }
    // The key and the opening the shown page was made for.
    property var openedKey: []
    property int madeFor: -1

    function sync() {
        const key = homeModel.paneKey
        if (!accepts(key)) {
            if (active) {
                active = false
                sourceComponent = null
                openedKey = []
                madeFor = -1
            }
            return
        }
        if (item && madeFor === homeModel.pageSerial) return
        madeFor = homeModel.pageSerial
        // The old page goes before the key changes: its bindings would
        // make a page of the new key's kind for it.
        sourceComponent = null
        openedKey = key
        sourceComponent = pageFor(key)
        active = true
    }

    active: false
    // Conversations fill the pane (their width limit is 0); other pages stand
    // in its middle at most that wide.
    width: homeModel.paneMaxWidth > 0 ? Math.min(parent.width, homeModel.paneMaxWidth) : parent.width
    height: parent.height
    x: (parent.width - width) / 2
    Connections {
        target: paneLoader.homeModel
        function onChanged() { paneLoader.sync() }
    }
    Component.onCompleted: sync()
}
