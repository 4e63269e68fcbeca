import QtQuick
import QtQuick.Layouts
import Sorvani.App

// An information row: icon, title and subtitle, a value or a control (such
// as a switch) at the end; disabled (no hover, default pointer) without a
// tap action.
Rectangle {
    id: row
    property string icon
    property string title
    property string subtitle
    property string value
    property color tint: AppTheme.onSurface
    property alias trailing: trailingSlot.data
    property bool enabled: false
    signal tapped()
    implicitHeight: content.implicitHeight + 24
    width: parent ? parent.width : 0
    color: enabled && hover.hovered ? AppTheme.desktopHover : "transparent"
    HoverHandler { id: hover; cursorShape: row.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
    TapHandler { enabled: row.enabled; onTapped: row.tapped() }
    Accessible.role: Accessible.Button
    Accessible.name: row.title
    Accessible.description: [row.subtitle, row.value].filter(part => part !== "").join(", ")
    Accessible.onPressAction: if (row.enabled) row.tapped()
    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 16
        Item {
            Layout.preferredWidth: 24
            implicitHeight: mark.implicitHeight
            ThemeGlyph {
                id: mark
                anchors.centerIn: parent
                text: row.icon
                pixelSize: 20
                color: row.tint
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: row.title
                elide: Text.ElideRight
                font.pixelSize: 14.5 * AppTheme.textScale
                color: row.enabled ? row.tint : AppTheme.disabled
            }
            Text {
                textFormat: Text.PlainText
                visible: row.subtitle !== ""
                Layout.fillWidth: true
                text: row.subtitle
                elide: Text.ElideRight
                font.pixelSize: 12.5 * AppTheme.textScale
                color: AppTheme.outline
            }
        }
        Text {
            textFormat: Text.PlainText
            text: row.value
            elide: Text.ElideRight
            font.pixelSize: 13.5 * AppTheme.textScale
            color: AppTheme.outline
        }
        Item {
            id: trailingSlot
            visible: children.length > 0
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
