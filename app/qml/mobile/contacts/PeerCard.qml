import QtQuick
import Sorvani.App

// A card of the contacts tab's strips: a received request (green), a sent
// one (amber) or a disconnected friend (no kind); every card keeps the
// height of a full one so that a row of them lines up.
Rectangle {
    id: card
    property var entry: ({})
    readonly property string kind: entry.kind ?? ""
    signal tapped()
    objectName: kind !== "" ? "request-card-" + kind : "peer-card"
    implicitHeight: 104
    radius: 12
    color: kind === "received" ? (AppTheme.dark ? "#173528" : "#E3F6EB")
         : kind === "sent" ? (AppTheme.dark ? "#3A2C14" : "#FFF2DE")
         : Qt.rgba(AppTheme.surfaceContainerHighest.r, AppTheme.surfaceContainerHighest.g,
                   AppTheme.surfaceContainerHighest.b, 0.6)
    Accessible.role: Accessible.Button
    Accessible.name: entry.name ?? ""
    Accessible.description: entry.status ?? ""
    Accessible.onPressAction: card.tapped()
    TapHandler { onTapped: card.tapped() }

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
        spacing: 3
        Text {
            height: 22
            visible: card.kind !== ""
            textFormat: Text.PlainText
            text: card.kind === "received" ? "👤" : "📨"
            font.pixelSize: 16
            color: card.kind === "received" ? "#18A866" : "#E08A00"
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: card.entry.name ?? ""
            elide: Text.ElideRight
            font.pixelSize: 14 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
        Text {
            width: parent.width
            height: Math.max(implicitHeight, 16)
            textFormat: Text.PlainText
            text: card.entry.text ?? ""
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 12 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: card.entry.status ?? ""
            elide: Text.ElideRight
            font.pixelSize: 11 * AppTheme.textScale
            color: AppTheme.outline
        }
    }
}
