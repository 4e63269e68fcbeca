import QtQuick
import QtQuick.Layouts
import Sorvani.App

// The likes and comments under a moment, on a tinted block: the likers'
// names, a divider when both are there, then one row per comment.
Rectangle {
    id: block
    property string likers
    property var comments: []
    signal commentTapped(string cid)
    objectName: "moment-feedback"
    visible: likers !== "" || comments.length > 0
    implicitHeight: visible ? rows.implicitHeight + 16 : 0
    radius: 6
    color: AppTheme.desktopRail

    ColumnLayout {
        id: rows
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
        spacing: 6
        Text {
            objectName: "moment-likers"
            Layout.fillWidth: true
            visible: block.likers !== ""
            textFormat: Text.PlainText
            text: "♡ " + block.likers
            wrapMode: Text.Wrap
            font.bold: true
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.primary
        }
        Rectangle {
            Layout.fillWidth: true
            visible: block.likers !== "" && block.comments.length > 0
            height: 1
            color: AppTheme.desktopBorder
        }
        Repeater {
            model: block.comments
            delegate: Text {
                required property var modelData
                objectName: "moment-comment-" + modelData.cid
                Layout.fillWidth: true
                textFormat: Text.StyledText
                text: modelData.line
                wrapMode: Text.Wrap
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.onSurface
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: block.commentTapped(parent.modelData.cid) }
            }
        }
    }
}
