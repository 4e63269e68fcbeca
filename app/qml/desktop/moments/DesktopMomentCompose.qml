import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// Writing a moment in the right pane: the text, the picked pictures with
// the add tile, and in the footer the note and "发布".
PanePage {
    id: page
    objectName: "moment-compose"
    required property MomentComposerModel model
    title: model.title

    bottomBar: RowLayout {
        width: parent.width
        spacing: 12
        Text {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: L10n.t("内容在服务器上加密保存 7 天，只有你选的好友能看到")
            wrapMode: Text.Wrap
            font.pixelSize: 12 * AppTheme.textScale
            color: AppTheme.outline
        }
        ConfirmButton {
            objectName: "moment-compose-publish"
            text: L10n.t("发布")
            enabled: page.model.canPublish
            onClicked: page.model.publish()
        }
    }

    Item {
        x: 20
        width: parent.width - 40
        height: field.height + counter.height + 16
        ScrollView {
            id: field
            width: parent.width
            height: Math.min(Math.max(input.implicitHeight, 5 * lineHeight.height + 16), 12 * lineHeight.height + 16)
            TextArea {
                id: input
                objectName: "moment-compose-text"
                placeholderText: L10n.t("这一刻的想法…")
                wrapMode: TextEdit.Wrap
                font.pixelSize: 15 * AppTheme.textScale
                color: AppTheme.onSurface
                placeholderTextColor: AppTheme.outline
                focus: true
                Component.onCompleted: forceActiveFocus()
                onTextChanged: {
                    if (length > 2000) remove(2000, length)
                    page.model.text = text
                }
                background: Rectangle { radius: 8; color: AppTheme.desktopRail; border.color: AppTheme.desktopBorder }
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
        x: 20
        width: parent.width - 40
        spacing: 8
        Repeater {
            model: page.model.files
            delegate: MomentPickedTile {
                required property var modelData
                required property int index
                objectName: "moment-compose-file-" + index
                side: 110
                picture: modelData.picture
                onRemoved: page.model.remove(index)
            }
        }
        Rectangle {
            objectName: "moment-compose-add"
            visible: page.model.canAdd
            width: 110
            height: 110
            radius: 6
            color: addHover.hovered ? AppTheme.desktopHover : "transparent"
            border.color: AppTheme.desktopBorder
            Text {
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: "+"
                font.pixelSize: 36
                color: AppTheme.outline
            }
            HoverHandler { id: addHover; cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: page.model.add() }
            ToolTip.visible: addHover.hovered
            ToolTip.delay: 400
            ToolTip.text: L10n.t("添加图片或视频")
            Accessible.role: Accessible.Button
            Accessible.name: L10n.t("添加图片或视频")
            Accessible.onPressAction: page.model.add()
        }
    }
}
