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
                implicitHeight: 52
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
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 12 }
                    spacing: 8
                    Text {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: row.modelData.title
                        font.pixelSize: 16 * AppTheme.textScale
                        color: AppTheme.onSurface
                    }
                    Text {
                        objectName: "friend-feed-value"
                        textFormat: Text.PlainText
                        text: row.modelData.value
                        font.pixelSize: 14 * AppTheme.textScale
                        color: AppTheme.outline
                    }
                    Text { textFormat: Text.PlainText; text: "›"; font.pixelSize: 20; color: AppTheme.outline }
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
