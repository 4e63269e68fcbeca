import QtQuick
import Sorvani.App

// The "标签页" home style's bar: the identity button, then one tab per open
// account of the identity; the current one is joined to the page below.
Item {
    id: accountBar
    objectName: "account-bar"
    // Each: uid, label, selected, divider, dot.
    property var tabs: []
    property bool otherUnread: false
    signal identityTapped()
    signal tabTapped(string uid)
    height: 42
    // The page's colour, which the current tab shares to join it; the bar
    // itself a shade apart, so the tab shows.
    readonly property color pageColor: AppTheme.dark ? AppTheme.surface : "#F2F3F5"
    readonly property color barColor: AppTheme.dark ? AppTheme.surfaceContainerHigh : "#E4E6E9"

    Rectangle {
        objectName: "account-bar-background"
        anchors.fill: parent
        color: accountBar.barColor
    }

    TextMetrics { id: eightN; text: "nnnnnnnn"; font.pixelSize: 14 * AppTheme.textScale }
    TextMetrics { id: eightNSelected; text: "nnnnnnnn"; font.pixelSize: 18 * AppTheme.textScale; font.weight: Font.DemiBold }
    TextMetrics { id: fifteenN; text: "nnnnnnnnnnnnnnn"; font.pixelSize: 18 * AppTheme.textScale; font.weight: Font.DemiBold }

    IdentityButton {
        id: identity
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        size: 30
        shadow: false
        otherUnread: accountBar.otherUnread
        onTapped: accountBar.identityTapped()
    }
    ListView {
        id: tabList
        objectName: "account-tabs"
        anchors { left: identity.right; leftMargin: 8; right: parent.right; top: parent.top; bottom: parent.bottom }
        orientation: ListView.Horizontal
        clip: true
        // A count, not the list: new tabs of the same accounts update the
        // delegates in place, and the bar keeps where it was scrolled.
        model: accountBar.tabs.length
        readonly property int current: accountBar.tabs.findIndex(tab => tab.selected)
        property bool placed: false
        // At once when first built; after that, a change of the current tab
        // slides it into view over 250 ms, easing out, once the tabs are laid out.
        onCurrentChanged: placed ? Qt.callLater(slideToCurrent) : placeAtOnce()
        onCountChanged: if (!placed) placeAtOnce()
        onMovementStarted: slide.stop()
        function placeAtOnce() {
            if (count === 0 || current < 0) return
            positionViewAtIndex(current, ListView.Contain)
            placed = true
        }
        function slideToCurrent() {
            if (current < 0) return
            const from = contentX
            positionViewAtIndex(current, ListView.Contain)
            const to = contentX
            contentX = from
            slide.run(from, to, 250)
        }
        ClockTween {
            id: slide
            onValueChanged: if (running) tabList.contentX = value
        }
        delegate: Item {
            id: accountTab
            required property int index
            readonly property var modelData: accountBar.tabs[index] ?? ({ uid: "", label: "", selected: false, divider: false, dot: false })
            objectName: "account-tab-" + modelData.uid
            width: 9 + label.width + 15
            height: tabList.height
            // The selected tab joins the page below: rounded at the top, its
            // foot flaring out into the page.
            Item {
                objectName: "account-tab-shape"
                visible: accountTab.modelData.selected
                anchors.fill: parent
                Rectangle { x: 7; width: parent.width - 14; height: parent.height; radius: 7; color: accountBar.pageColor }
                Rectangle { x: 7; y: parent.height - 7; width: parent.width - 14; height: 7; color: accountBar.pageColor }
                // The foot's flares: a corner of the page's colour with the
                // bar's round cut out of it, at either side.
                Repeater {
                    model: 2
                    delegate: Item {
                        required property int index
                        x: index === 0 ? 0 : parent.width - 7
                        y: parent.height - 7
                        width: 7
                        height: 7
                        clip: true
                        Rectangle { anchors.fill: parent; color: accountBar.pageColor }
                        Rectangle { x: parent.index === 0 ? -7 : 0; y: -7; width: 14; height: 14; radius: 7; color: accountBar.barColor }
                    }
                }
            }
            Rectangle {
                objectName: "account-tab-divider"
                visible: accountTab.modelData.divider
                anchors.verticalCenter: parent.verticalCenter
                width: 1
                height: 14
                color: AppTheme.outlineVariant
            }
            Text {
                id: label
                anchors.left: parent.left
                anchors.leftMargin: 9
                anchors.verticalCenter: parent.verticalCenter
                // Measured apart from the text's own width, which a change of font would loop through.
                width: accountTab.modelData.selected
                       ? Math.max(eightNSelected.advanceWidth, Math.min(fifteenN.advanceWidth, ownWidth.advanceWidth)) : eightN.advanceWidth
                clip: true
                textFormat: Text.PlainText
                text: accountTab.modelData.label
                font.pixelSize: (accountTab.modelData.selected ? 18 : 14) * AppTheme.textScale
                font.weight: accountTab.modelData.selected ? Font.DemiBold : Font.Normal
                color: accountTab.modelData.selected ? AppTheme.onSurface : AppTheme.onSurfaceVariant
                TextMetrics { id: ownWidth; text: label.text; font: label.font }
            }
            Rectangle {
                visible: accountTab.modelData.dot
                anchors.left: label.right
                anchors.leftMargin: 6
                y: label.y - 2
                width: 6
                height: 6
                radius: 3
                color: AppTheme.error
            }
            TapHandler { onTapped: if (!accountTab.modelData.selected) accountBar.tabTapped(accountTab.modelData.uid) }
        }
    }
}
