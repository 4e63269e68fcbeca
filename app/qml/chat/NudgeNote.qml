import QtQuick
import Sorvani.App

// The centred line a nudge leaves, naming who nudged whom; a name takes a
// tap when nameTapped is connected (tappableNames).
Item {
    id: note
    property string storedText
    property var participants: []
    property string viewerSid
    property var names: null  // SID -> display name; null keeps the stored text
    property bool tappableNames: false
    signal nameTapped(string sid)

    implicitWidth: line.natural + 24
    implicitHeight: pill.height + 12

    Rectangle {
        id: pill
        anchors.centerIn: parent
        width: Math.min(line.natural + 24, note.width)
        height: line.implicitHeight + 10
        radius: 12
        color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "white"
        Flow {
            id: line
            anchors.centerIn: parent
            width: pill.width - 24
            // The pieces side by side, unwrapped.
            readonly property real natural: {
                let sum = 0
                for (let i = 0; i < pieces.count; ++i) {
                    const piece = pieces.itemAt(i)
                    if (piece) sum += piece.implicitWidth
                }
                return sum
            }
            Repeater {
                id: pieces
                model: ChatKit.nudgePieces(note.storedText, note.participants, note.viewerSid, note.names)
                Text {
                    required property var modelData
                    objectName: modelData.sid !== "" ? "nudge-name-" + modelData.sid : ""
                    text: modelData.text
                    textFormat: Text.PlainText
                    font.pixelSize: 12 * AppTheme.textScale
                    font.weight: modelData.sid !== "" ? Font.Medium : Font.Normal
                    color: modelData.sid !== "" ? AppTheme.primary : AppTheme.outline
                    TapHandler {
                        enabled: note.tappableNames && parent.modelData.sid !== ""
                        onTapped: note.nameTapped(parent.modelData.sid)
                    }
                }
            }
        }
    }
}
