import QtQuick
import Sorvani.App

// A full-width strip under a conversation's header; in primary colours for
// a call to act on, and clickable while tappable.
Rectangle {
    id: banner
    property string icon: "ℹ"
    property string text
    property bool primary: false
    property bool tappable: false
    signal tapped()
    readonly property color ink: primary ? AppTheme.onPrimary : AppTheme.onSurfaceVariant
    implicitHeight: label.implicitHeight + 20
    color: primary ? AppTheme.primary : AppTheme.surfaceContainerHighest
    Behavior on color { ColorAnimation { duration: 200 } }
    HoverHandler { enabled: banner.tappable; cursorShape: Qt.PointingHandCursor }
    TapHandler { enabled: banner.tappable; onTapped: banner.tapped() }
    Accessible.role: Accessible.Button
    Accessible.name: banner.text
    Accessible.onPressAction: if (banner.tappable) banner.tapped()
    Text {
        textFormat: Text.PlainText
        id: glyph
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        text: banner.icon
        font.pixelSize: 18
        color: banner.ink
    }
    Text {
        id: label
        anchors { left: glyph.right; leftMargin: 10; right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        text: banner.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 13.5 * AppTheme.textScale
        color: banner.ink
    }
}
