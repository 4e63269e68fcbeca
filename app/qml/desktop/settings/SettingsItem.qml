import QtQuick
import QtQuick.Layouts
import Sorvani.App

// One settings row: icon, title and, when given, a value at the right end;
// the whole row takes clicks.
Rectangle {
    id: item
    property string icon
    property string title
    property string value
    property bool selected: false
    property bool destructive: false
    signal tapped()

    implicitHeight: Math.max(iconText.implicitHeight, titleText.implicitHeight, valueText.visible ? valueText.implicitHeight : 0) + 28
    color: {
        const look = Kit.rowLook(selected, hover.hovered)
        return look === Kit.Selected ? AppTheme.desktopSelectedRow
             : look === Kit.Hovered ? AppTheme.desktopHover : "transparent"
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: item.tapped() }
    Accessible.role: Accessible.Button
    Accessible.name: item.title
    Accessible.description: item.value
    Accessible.onPressAction: item.tapped()

    RowLayout {
        anchors { fill: parent; leftMargin: 20; rightMargin: 20 }
        spacing: 0
        Text {
            id: iconText
            textFormat: Text.PlainText
            text: item.icon
            // Glyphs differ in width; the titles line up all the same.
            Layout.preferredWidth: 24
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 20
            color: item.destructive ? AppTheme.error : AppTheme.onSurfaceVariant
        }
        Item { implicitWidth: 16 }
        Text {
            id: titleText
            objectName: "settings-item-title"
            textFormat: Text.PlainText
            Layout.fillWidth: !valueText.visible
            text: item.title
            elide: Text.ElideRight
            font.pixelSize: 15 * AppTheme.textScale
            color: item.destructive ? AppTheme.error : AppTheme.onSurface
        }
        Item { implicitWidth: 12; visible: valueText.visible }
        Text {
            id: valueText
            objectName: "settings-item-value"
            textFormat: Text.PlainText
            visible: item.value !== ""
            Layout.fillWidth: true
            text: item.value
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 13.5 * AppTheme.textScale
            color: AppTheme.outline
        }
    }
}
