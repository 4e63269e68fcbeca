import QtQuick
import Sorvani.App

// The viewer's star: amber when the item is a favourite; it pops when the
// item becomes one. Made anew for each item.
ViewerButton {
    id: star
    required property bool favorited
    text: favorited ? "★" : "☆"
    contentItem: Item {
        transform: Scale { id: grow; origin.x: 18; origin.y: 18 }
        ThemeGlyph {
            anchors.centerIn: parent
            text: star.text
            pixelSize: 20
            color: star.favorited ? "#FFC107" : "white"
            Behavior on color { ColorAnimation { duration: 200 } }
        }
    }

    function pop() { popping.restart() }

    SequentialAnimation {
        id: popping
        NumberAnimation { target: grow; properties: "xScale,yScale"; from: 1; to: 1.45; duration: 168; easing.type: Easing.OutCubic }
        NumberAnimation { target: grow; properties: "xScale,yScale"; to: 0.9; duration: 126; easing.type: Easing.InOutCubic }
        NumberAnimation { target: grow; properties: "xScale,yScale"; to: 1; duration: 126; easing.type: Easing.OutCubic }
    }
}
