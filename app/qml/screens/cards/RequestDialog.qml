import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A received friend request: when it came, how long it holds, the greeting;
// accept, decline or later.
DialogFrame {
    id: dialog
    required property RequestDialogModel model
    objectName: "request-dialog"
    title: model.title
    maxWidth: 400
    onDismissed: model.dismiss()

    leading: ChatAvatar {
        avatarRadius: 18
        seed: dialog.model.avatar.seed
        label: dialog.model.avatar.label
        picked: dialog.model.avatar.picked
    }

    Column {
        width: parent.width
        Text {
            textFormat: Text.PlainText
            objectName: "request-line"
            width: parent.width
            wrapMode: Text.Wrap
            text: dialog.model.line
            font.pixelSize: 14 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
        }
        Column {
            objectName: "request-greeting"
            visible: dialog.model.greeting !== ""
            width: parent.width
            topPadding: 14
            spacing: 6
            Text {
                textFormat: Text.PlainText
                text: dialog.model.greetingLabel
                font.pixelSize: 12.5 * AppTheme.textScale
                color: AppTheme.onSurfaceVariant
            }
            Rectangle {
                width: parent.width
                height: greeting.implicitHeight + 24
                radius: 8
                color: AppTheme.dark ? AppTheme.surfaceContainerHighest : "#F2F3F5"
                Text {
                    id: greeting
                    textFormat: Text.PlainText
                    x: 12
                    y: 12
                    width: parent.width - 24
                    wrapMode: Text.Wrap
                    text: dialog.model.greeting
                    font.pixelSize: 14 * AppTheme.textScale
                    color: AppTheme.onSurface
                }
            }
        }
    }

    // The row lays out right to left: accept ends up on the right.
    actions: [
        ConfirmButton {
            objectName: "request-accept"
            text: dialog.model.acceptLabel
            onClicked: dialog.model.accept()
        },
        Button {
            id: decline
            objectName: "request-decline"
            text: dialog.model.declineLabel
            font.pixelSize: 14 * AppTheme.textScale
            onClicked: dialog.model.decline()
            contentItem: Text {
                textFormat: Text.PlainText
                text: decline.text
                font: decline.font
                color: AppTheme.primary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitWidth: 72
                implicitHeight: 36
                radius: 8
                color: decline.hovered ? AppTheme.desktopHover : "transparent"
                border.width: 1
                border.color: AppTheme.outline
            }
        },
        TextButton {
            objectName: "request-later"
            text: dialog.model.laterLabel
            onClicked: dialog.model.later()
        }
    ]
}
