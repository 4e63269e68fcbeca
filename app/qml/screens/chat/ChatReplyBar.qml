import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// Above the composer while replying: who and what is replied to, and a
// close button that drops the reply.
Rectangle {
    id: bar
    objectName: "reply-bar"
    property string title
    property string summary
    signal closed()
    width: parent ? parent.width : 0
    implicitHeight: 44
    color: AppTheme.surfaceContainerHighest
    Rectangle { anchors.left: parent.left; anchors.leftMargin: 12; y: 8; width: 3; height: parent.height - 16; radius: 2; color: AppTheme.primary }
    Column {
        anchors { left: parent.left; leftMargin: 24; right: close.left; verticalCenter: parent.verticalCenter }
        Text {
            width: parent.width
            text: bar.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 12 * AppTheme.textScale
            font.weight: Font.DemiBold
            color: AppTheme.primary
        }
        EmojiLine {
            width: parent.width
            fullText: bar.summary
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
        }
    }
    ChatIconButton {
        id: close
        objectName: "reply-bar-close"
        anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
        text: "✕"
        tip: L10n.t("取消回复")
        onClicked: bar.closed()
    }
}
