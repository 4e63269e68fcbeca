import QtQuick
import QtQuick.Layouts
import Sorvani.App

// A friend's profile feed on the mobile friend page: the rows "朋友圈" and
// "笔记" with their counts (or the status while the friend never answered),
// grouped like the page's other settings rows; each pushes its list.
Rectangle {
    id: section
    required property FriendFeedModel model
    objectName: "friend-feed"
    implicitHeight: rows.implicitHeight
    radius: 12
    color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "white"

    ColumnLayout {
        id: rows
        width: parent.width
        spacing: 0
        Repeater {
            model: section.model.rows
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                objectName: modelData.key
                Layout.fillWidth: true
                implicitHeight: Math.max(52, line.implicitHeight + 16)
                Rectangle {
                    anchors.fill: parent
                    radius: section.radius
                    color: rowTap.pressed ? AppTheme.desktopHover : "transparent"
                }
                TapHandler { id: rowTap; onTapped: section.model.open(row.modelData.key) }
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title
                Accessible.onPressAction: section.model.open(modelData.key)
                RowLayout {
                    id: line
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 12 }
                    spacing: 8
                    Text {
                        textFormat: Text.PlainText
                        text: row.modelData.title
                        font.pixelSize: 16 * AppTheme.textScale
                        color: AppTheme.onSurface
                    }
                    // A long status takes a second line rather than the title's room.
                    Text {
                        objectName: "friend-feed-value"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignRight
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: row.modelData.value
                        font.pixelSize: 14 * AppTheme.textScale
                        color: AppTheme.outline
                    }
                    Text { textFormat: Text.PlainText; text: L10n.rightToLeft ? "‹" : "›"; font.pixelSize: 20; color: AppTheme.outline }
                }
                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 16 }
                    visible: row.index < section.model.rows.length - 1
                    height: 1
                    color: AppTheme.dark ? AppTheme.outlineVariant : "#EDEDED"
                }
            }
        }
    }
}
