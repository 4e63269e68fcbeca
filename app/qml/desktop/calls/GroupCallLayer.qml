import QtQuick
import Sorvani.App

// Above every page of the window: the group or room call page while one is
// open, and the bubble of a minimised group call.
Item {
    id: groupCallLayer
    property QtObject pages
    readonly property bool pageOpen: !!pages && !!pages.page
    // The page a closing view still reads until it goes.
    property QtObject shownPage: null
    z: 5

    onPageOpenChanged: if (pageOpen) shownPage = pages.page

    Loader {
        anchors.fill: parent
        active: groupCallLayer.pageOpen && !!groupCallLayer.shownPage
        sourceComponent: DesktopGroupCallView {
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
        sourceComponent: Item {
            DesktopCallBubble {
                video: groupCallLayer.pages.bubbleVideo
                label: groupCallLayer.pages.bubbleLabel
                onClicked: groupCallLayer.pages.restore()
            }
        }
    }
}
