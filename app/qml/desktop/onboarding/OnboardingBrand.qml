import QtQuick
import Sorvani.App

// The brand panel on the left of the onboarding frame.
Rectangle {
    objectName: "onboarding-brand"
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "#037A46" }
        GradientStop { position: 1; color: "#0B9E63" }
    }

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 40; topMargin: 48 }
        spacing: 20
        Rectangle {
            width: 72; height: 72; radius: 18
            color: "#12D799"
            Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "💬"; font.pixelSize: 40 }
        }
        Text { textFormat: Text.PlainText; text: "Sorvani Chat"; color: "white"; font.pixelSize: 30; font.weight: Font.Black }
    }

    Column {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 40 }
        spacing: 14
        Repeater {
            model: [
                { icon: "📖", text: "使用教程" },
                { icon: "🔒", text: "端到端加密" },
                { icon: "📱", text: "消息只保存在本机，换设备不会恢复" },
                { icon: "👥", text: "一个身份下可以有多个账号，互不关联" }
            ]
            delegate: Row {
                required property var modelData
                width: parent.width
                spacing: 8
                Text { textFormat: Text.PlainText; text: modelData.icon; font.pixelSize: 18; color: "white" }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width - 26
                    text: L10n.t(modelData.text)
                    color: "white"
                    font.pixelSize: 14 * AppTheme.textScale
                    lineHeight: 1.4
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
