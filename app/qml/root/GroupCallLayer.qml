import QtQuick
import Sorvani.App

// The group or room call page over the window, and its minimised call's bubble.
CallPageOverlay {
    id: groupCallLayer
    desktopView: Component { DesktopGroupCallView { screen: groupCallLayer.shownPage } }
    mobileView: Component { MobileGroupCallView { screen: groupCallLayer.shownPage } }
}
