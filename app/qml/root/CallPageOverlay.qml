import QtQuick
import Sorvani.App

// Above every page of the window: a call page while one is open, and the
// bubble of a minimised call, drawn for the desktop or for the phone. Each
// kind of call gives its views; they read the page as `shownPage`.
Item {
    id: overlay
    required property CallPageLayer pages
    property bool mobile: false
    required property Component desktopView
    required property Component mobileView
    readonly property bool pageOpen: !!pages && !!pages.page
    // The page a closing view still reads until it goes.
    property CallPage shownPage: null
    z: 5

    onPageOpenChanged: if (pageOpen) shownPage = pages.page

    // Under the open page: takes the hover from the pages below, whose
    // tooltips would otherwise stay drawn over the call.
    MouseArea {
        anchors.fill: parent
        visible: view.active
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
    }
    Loader {
        id: view
        anchors.fill: parent
        active: overlay.pageOpen && !!overlay.shownPage
        sourceComponent: overlay.mobile ? overlay.mobileView : overlay.desktopView
        onLoaded: {
            item.forceActiveFocus()
            if (CallLayoutKit.animate) slideUp.start()
        }
    }
    // The page slides up from below as it opens.
    NumberAnimation {
        id: slideUp
        target: view.item
        property: "y"
        from: overlay.height; to: 0; duration: 320; easing.type: Easing.OutCubic
    }
    Loader {
        anchors.fill: parent
        active: !!overlay.pages && overlay.pages.minimized
        sourceComponent: overlay.mobile ? mobileBubble : desktopBubble
    }
    Component {
        id: desktopBubble
        Item {
            DesktopCallBubble {
                video: overlay.pages.bubbleVideo
                label: overlay.pages.bubbleLabel
                onClicked: overlay.pages.restore()
            }
        }
    }
    Component {
        id: mobileBubble
        Item {
            MobileCallBubble {
                video: overlay.pages.bubbleVideo
                label: overlay.pages.bubbleLabel
                onClicked: overlay.pages.restore()
            }
        }
    }
}
