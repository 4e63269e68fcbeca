import QtQuick

// A turning ring while an attachment loads.
Rectangle {
    id: spinner
    property color tint: "white"
    width: 22
    height: 22
    radius: width / 2
    color: "transparent"
    border.width: 2
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.35)
    Rectangle { width: 6; height: 6; radius: 3; color: spinner.tint; x: spinner.width / 2 - 3; y: -1 }
    RotationAnimation on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: spinner.visible }
}
