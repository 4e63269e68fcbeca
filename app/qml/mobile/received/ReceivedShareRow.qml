import QtQuick
import QtQuick.Layouts
import Sorvani.App

// One received link or note on the phone: its picture, the title with the
// time at the right (and a small spinner while it opens), the address of a
// link, and where it came from. A tap opens it, a hold offers "转发".
Rectangle {
    id: row
    required property var entry  // the list model's row
    property bool link
    signal tapped()
    signal held()
    implicitHeight: content.implicitHeight + 24
    color: press.pressed ? AppTheme.desktopHover : "transparent"
    Accessible.role: Accessible.Button
    Accessible.name: row.entry.title
    Accessible.description: row.entry.source
    Accessible.onPressAction: row.tapped()

    HoldArea {
        id: press
        anchors.fill: parent
        onTapped: row.tapped()
        onHeld: row.held()
    }
    RowLayout {
        id: content
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 16 }
        spacing: 12
        ReceivedLeading {
            Layout.alignment: Qt.AlignTop
            link: row.link
            address: row.entry.address
            picture: row.entry.picture
            side: row.link ? 20 : 40
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    objectName: "share-row-title"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: row.entry.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 15.5 * AppTheme.textScale
                    font.weight: Font.Medium
                    color: AppTheme.onSurface
                }
                LoadSpinner {
                    objectName: "share-row-opening"
                    visible: row.entry.opening
                    width: 12
                    height: 12
                    tint: AppTheme.primary
                }
                Text {
                    textFormat: Text.PlainText
                    text: row.entry.time
                    font.pixelSize: 12 * AppTheme.textScale
                    color: AppTheme.outline
                }
            }
            Text {
                visible: text !== ""
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: row.entry.address
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.outline
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: row.entry.source
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.outline
            }
        }
    }
}
