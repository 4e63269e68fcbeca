import QtQuick

// The translucent bar that holds a call's buttons, 12 px apart.
Rectangle {
    default property alias buttons: row.data
    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 16
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.35)
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 12
    }
}
