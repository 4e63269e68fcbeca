import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// "发朋友圈": the text, the picked pictures with the add tile and the note;
// "下一步" asks who may see it and publishes. The page goes back once the
// moment is out.
Rectangle {
    id: page
    objectName: "mobile-moment-compose"
    required property MomentComposerModel model
    signal back()
    color: AppTheme.dark ? AppTheme.surface : "white"

    MobileAppBar {
        id: bar
        width: parent.width
        title: page.model.title
        onBack: page.back()
        actions: [
            ConfirmButton {
                objectName: "moment-compose-next"
                text: L10n.t("下一步")
                enabled: page.model.canPublish
                onClicked: {
                    input.focus = false
                    page.model.publish()
                }
            }
        ]
    }
    Flickable {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 32
        clip: true
        // Dragging the page puts the keyboard away.
        onMovementStarted: input.focus = false
        ColumnLayout {
            id: content
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 14
            Item {
                Layout.fillWidth: true
                implicitHeight: field.height + counter.height + 4
                ScrollView {
                    id: field
                    width: parent.width
                    height: Math.min(Math.max(input.implicitHeight, 4 * lineHeight.height + 16), 10 * lineHeight.height + 16)
                    TextArea {
                        id: input
                        objectName: "moment-compose-text"
                        placeholderText: L10n.t("这一刻的想法…")
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: 16 * AppTheme.textScale
                        color: AppTheme.onSurface
                        placeholderTextColor: AppTheme.outline
                        focus: true
                        Component.onCompleted: forceActiveFocus()
                        onTextChanged: {
                            if (length > 2000) remove(2000, length)
                            page.model.text = text
                        }
                        background: Item {}
                    }
                }
                FontMetrics { id: lineHeight; font: input.font }
                Text {
                    id: counter
                    anchors { right: parent.right; top: field.bottom; topMargin: 4 }
                    textFormat: Text.PlainText
                    text: input.length + "/2000"
                    font.pixelSize: 12 * AppTheme.textScale
                    color: AppTheme.outline
                }
            }
            Flow {
                objectName: "moment-compose-files"
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: page.model.files
                    delegate: MomentPickedTile {
                        required property var modelData
                        required property int index
                        objectName: "moment-compose-file-" + index
                        side: 96
                        picture: modelData.picture
                        onRemoved: page.model.remove(index)
                    }
                }
                Rectangle {
                    objectName: "moment-compose-add"
                    visible: page.model.canAdd
                    width: 96
                    height: 96
                    radius: 6
                    color: addTap.pressed ? AppTheme.desktopHover : (AppTheme.dark ? AppTheme.surfaceContainerHigh : "#F2F3F5")
                    Text {
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: "+"
                        font.pixelSize: 36
                        color: AppTheme.outline
                    }
                    TapHandler {
                        id: addTap
                        onTapped: {
                            input.focus = false
                            page.model.add()
                        }
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: L10n.t("添加图片或视频")
                    Accessible.onPressAction: page.model.add()
                }
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: L10n.t("内容在服务器上加密保存 7 天，只有你选的好友能看到")
                wrapMode: Text.Wrap
                font.pixelSize: 12 * AppTheme.textScale
                color: AppTheme.outline
            }
        }
    }
}
