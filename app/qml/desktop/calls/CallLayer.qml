import QtQuick
import Sorvani.App

// Above every page of the window: the 1:1 call page while one is open, and
// the bubble of a minimised call, drawn for the desktop or for the phone.
Item {
    id: callLayer
    required property DesktopCallPages pages
    property bool mobile: false
    readonly property bool pageOpen: !!pages && !!pages.page
    // The page a closing view still reads until it goes.
    property CallScreen shownPage: null
    z: 5

    onPageOpenChanged: if (pageOpen) shownPage = pages.page

    Loader {
        anchors.fill: parent
        active: callLayer.pageOpen && !!callLayer.shownPage
        sourceComponent: callLayer.mobile ? mobileView : desktopView
    }
    Component {
        id: desktopView
        DesktopCallView {
            screen: callLayer.shownPage
            Component.onCompleted: forceActiveFocus()
            // The page slides up from below as it opens.
            NumberAnimation on y {
                running: CallLayoutKit.animate
                from: callLayer.height; to: 0; duration: 320; easing.type: Easing.OutCubic
            }
        }
    }
    Component {
        id: mobileView
        MobileCallView {
            screen: callLayer.shownPage
            Component.onCompleted: forceActiveFocus()
            // The page slides up from below as it opens.
            NumberAnimation on y {
                running: CallLayoutKit.animate
                from: callLayer.height; to: 0; duration: 320; easing.type: Easing.OutCubic
            }
        }
    }
    Loader {
        anchors.fill: parent
        active: !!callLayer.pages && callLayer.pages.minimized
        sourceComponent: callLayer.mobile ? mobileBubble : desktopBubble
    }
    Component {
        id: desktopBubble
        Item {
            DesktopCallBubble {
                video: callLayer.pages.bubbleVideo
                label: callLayer.pages.bubbleLabel
                onClicked: callLayer.pages.restore()
            }
        }
    }
    Component {
        id: mobileBubble
        Item {
            MobileCallBubble {
                video: callLayer.pages.bubbleVideo
                label: callLayer.pages.bubbleLabel
                onClicked: callLayer.pages.restore()
            }
        }
    }
}
