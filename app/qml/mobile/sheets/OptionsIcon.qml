import QtQuick
import Sorvani.App

// Three slider lines on a 24-unit grid scaled to the size, strokes 1.5
// wide with round caps, each broken 2 units either side of its knob, a
// circle of radius 2 drawn as an outline.
Item {
    id: icon
    property real size: 24
    property color color: AppTheme.onSurfaceVariant
    readonly property real unit: size / 24
    width: size
    height: size

    Repeater {
        // Per line: its height, where its knob sits, and its two strokes.
        model: [[6, 15.5], [12, 8.5], [18, 14]]
        delegate: Item {
            id: line
            required property var modelData
            readonly property real at: modelData[0]
            readonly property real knob: modelData[1]
            Repeater {
                model: [[4, line.knob - 2], [line.knob + 2, 20]]
                delegate: Rectangle {
                    required property var modelData
                    x: (modelData[0] - 0.75) * icon.unit
                    y: (line.at - 0.75) * icon.unit
                    width: (modelData[1] - modelData[0] + 1.5) * icon.unit
                    height: 1.5 * icon.unit
                    radius: height / 2
                    color: icon.color
                }
            }
            Rectangle {
                x: (line.knob - 2.75) * icon.unit
                y: (line.at - 2.75) * icon.unit
                width: 5.5 * icon.unit
                height: width
                radius: width / 2
                color: "transparent"
                border.width: 1.5 * icon.unit
                border.color: icon.color
            }
        }
    }
}
