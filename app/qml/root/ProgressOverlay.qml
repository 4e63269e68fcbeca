import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The blocking progress: takes every press and key, shows only a ring.
Rectangle {
    objectName: "progress"
    visible: WindowUi.progressVisible
    color: "#52000000"
    z: 20

    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; hoverEnabled: true }
    BusyIndicator { anchors.centerIn: parent; running: parent.visible }
}
