import QtQuick
import Sorvani.App

// Above every page of the window: the group or room call page while one is
// open, and the bubble of a minimised group call, drawn for the desktop or
// for the phone.
Item {
    id: groupCallLayer
    required property DesktopGroupCallLayer pages
    property bool mobile: false
    readonly property bool pageOpen: !!pages && !!pages.page
    // The page a closing view still reads until it goes.
    property GroupCallScreen shownPage: null
    z: 5

    onPageOpenChanged: if (pageOpen) shownPage = pages.page

    Loader {
        anchors.fill: parent
        active: groupCallLayer.pageOpen && !!groupCallLayer.shownPage
        sourceComponent: groupCallLayer.mobile ? mobileView : desktopView
    }
    Component {
        id: desktopView
        DesktopGroupCallView {
            screen: groupCallLayer.shownPage
            Component.onCompleted: forceActiveFocus()
            NumberAnimation on y {
                running: CallLayoutKit.animate
                from: groupCallLayer.height; to: 0; duration: 320; easing.type: Easing.OutCubic
            }
        }
    }
    Component {
        id: mobileView
        MobileGroupCallView {
            screen: groupCallLayer.shownPage
            Component.onCompleted: forceActiveFocus()
            NumberAnimation on y {
                running: CallLayoutKit.animate
                from: groupCallLayer.height; to: 0; duration: 320; easing.type: Easing.OutCubic
            }
        }
    }
    Loader {
        anchors.fill: parent
        active: !!groupCallLayer.pages && groupCallLayer.pages.minimized
        sourceComponent: groupCallLayer.mobile ? mobileBubble : desktopBubble
    }
    Component {
        id: desktopBubble
        Item {
            DesktopCallBubble {
                video: groupCallLayer.pages.bubbleVideo
                label: groupCallLayer.pages.bubbleLabel
                onClicked: groupCallLayer.pages.restore()
            }
        }
    }
    Component {
        id: mobileBubble
        Item {
            MobileCallBubble {
                video: groupCallLayer.pages.bubbleVideo
                label: groupCallLayer.pages.bubbleLabel
                onClicked: groupCallLayer.pages.restore()
            }
        }
    }
}
