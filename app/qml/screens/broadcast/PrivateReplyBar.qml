import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// Above the composer while the next message goes to one member only.
Rectangle {
    id: bar
    objectName: "private-reply-bar"
    property string text
    signal closed()
    width: parent ? parent.width : 0
    implicitHeight: 40
    color: AppTheme.surfaceContainerHighest
    Text {
        id: icon
        anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
        textFormat: Text.PlainText
        text: "↩"
        font.pixelSize: 18
        color: AppTheme.primary
    }
    Text {
        objectName: "private-reply-text"
        anchors { left: icon.right; leftMargin: 8; right: close.left; verticalCenter: parent.verticalCenter }
        textFormat: Text.PlainText
        text: bar.text
        elide: Text.ElideRight
        font.pixelSize: 13 * AppTheme.textScale
        color: AppTheme.onSurface
    }
    ChatIconButton {
        id: close
        objectName: "private-reply-close"
        anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
        text: "✕"
        font.pixelSize: 18
        tip: L10n.t("取消回复")
        onClicked: bar.closed()
    }
}
