import QtQuick
import QtQuick.Layouts
import Sorvani.App

// One settings row: icon, title and, when given, a value at the right end;
// the whole row takes clicks.
Rectangle {
    id: item
    // The name of its drawn icon.
    property string icon
    property string title
    property string value
    property bool selected: false
    property bool destructive: false
    signal tapped()

    implicitHeight: Math.max(20, texts.implicitHeight) + 28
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
        DrawnIcon {
            objectName: "settings-item-icon"
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            name: item.icon
            color: item.destructive ? AppTheme.error : AppTheme.onSurfaceVariant
        }
        Item { implicitWidth: 16 }
        // Title and value side by side when both fit on the line; else the
        // value goes under the title, so neither an address nor a German
        // title is broken or cut to make room for the other.
        Item {
            id: texts
            Layout.fillWidth: true
            readonly property bool stacked: valueText.visible
                                            && titleText.implicitWidth + 12 + valueText.implicitWidth > width
            implicitHeight: stacked ? titleText.implicitHeight + 2 + valueText.implicitHeight
                                    : Math.max(titleText.implicitHeight, valueText.visible ? valueText.implicitHeight : 0)
            Text {
                id: titleText
                objectName: "settings-item-title"
                textFormat: Text.PlainText
                anchors.left: parent.left
                y: texts.stacked ? 0 : (texts.height - height) / 2
                width: Math.min(Math.ceil(implicitWidth), texts.width)
                text: item.title
                elide: Text.ElideRight
                font.pixelSize: 15 * AppTheme.textScale
                color: item.destructive ? AppTheme.error : AppTheme.onSurface
            }
            Text {
                id: valueText
                objectName: "settings-item-value"
                textFormat: Text.PlainText
                visible: item.value !== ""
                anchors.right: parent.right
                y: texts.stacked ? titleText.height + 2 : (texts.height - height) / 2
                width: texts.stacked ? texts.width : Math.ceil(implicitWidth)
                text: item.value
                horizontalAlignment: texts.stacked ? Text.AlignLeft : Text.AlignRight
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 13.5 * AppTheme.textScale
                color: AppTheme.outline
            }
        }
    }
}
