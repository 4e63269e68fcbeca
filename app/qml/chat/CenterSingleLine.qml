import QtQuick

// A bubble of a single text line: its content start-aligned and centred
// vertically in a box that shrinks to it; otherwise as it is.
Item {
    property bool singleLine: false
    default property alias content: holder.data
    implicitWidth: holder.width
    implicitHeight: holder.height
    Item {
        id: holder
        width: childrenRect.width
        height: childrenRect.height
        anchors.verticalCenter: parent.singleLine ? parent.verticalCenter : undefined
    }
}
