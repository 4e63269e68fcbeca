import QtQuick
import Sorvani.App

// The 1:1 call page over the window, and its minimised call's bubble.
CallPageOverlay {
    id: callLayer
    desktopView: Component { DesktopCallView { screen: callLayer.shownPage } }
    mobileView: Component { MobileCallView { screen: callLayer.shownPage } }
}
