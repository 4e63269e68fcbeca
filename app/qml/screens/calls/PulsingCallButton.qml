import QtQuick
import Sorvani.App

// Grows its content by 8 % and back every 850 ms while animations are on.
Item {
    id: pulse
    objectName: "answer-pulse"
    default property alias content: holder.data
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    Item {
        id: holder
        anchors.fill: parent
        transformOrigin: Item.Center
        SequentialAnimation on scale {
            running: CallLayoutKit.animate
            loops: Animation.Infinite
            NumberAnimation { from: 1; to: 1.08; duration: 850; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 1.08; to: 1; duration: 850; easing.type: Easing.InOutQuad }
        }
    }
}
