import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A settings page of one choice: its title and one tile per option, the
// option in force checked.
Rectangle {
    id: pane
    objectName: "settings-choice-pane"
    required property ChoicePaneListModel model
    color: AppTheme.desktopPanel

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 52
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: content
            y: 28
            width: Math.min(560, pane.width - 48)
            x: (pane.width - width) / 2
            spacing: 0
            Text {
                objectName: "settings-pane-title"
                textFormat: Text.PlainText
                width: parent.width
                text: pane.model.title
                elide: Text.ElideRight
                font.pixelSize: 22 * AppTheme.textScale
                font.bold: true
                color: AppTheme.onSurface
            }
            Item { width: 1; height: 16 }
            Repeater {
                model: pane.model
                delegate: Rectangle {
                    id: tile
                    required property int index
                    required property string key
                    required property string label
                    required property bool selected
                    objectName: "choice-" + key
                    width: content.width
                    implicitHeight: 48
                    radius: 10
                    color: selected ? AppTheme.desktopSelectedRow : hover.hovered ? AppTheme.desktopHover : "transparent"
                    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
                    TapHandler { onTapped: pane.model.choose(tile.index) }
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: tile.label
                    Accessible.checkable: true
                    Accessible.checked: tile.selected
                    Accessible.onPressAction: pane.model.choose(tile.index)
                    Text {
                        id: labelText
                        textFormat: Text.PlainText
                        anchors { left: parent.left; leftMargin: 16; right: check.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                        text: tile.label
                        // The languages' own names read from the start, Arabic too.
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        font.pixelSize: 15 * AppTheme.textScale
                        color: AppTheme.onSurface
                    }
                    Text {
                        id: check
                        textFormat: Text.PlainText
                        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                        visible: tile.selected
                        text: "✓"
                        font.pixelSize: 18
                        font.bold: true
                        color: AppTheme.primary
                    }
                }
            }
        }
    }
}
