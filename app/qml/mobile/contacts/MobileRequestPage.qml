import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's page of a received friend request: who and when, how long it
// still holds, the greeting; "拒绝" and "接受", then "举报" and
// "拒绝并加入黑名单", and "关闭" in the top corner.
Rectangle {
    id: page
    required property RequestDialogModel model
    objectName: "mobile-request-page"
    color: AppTheme.settingsBackground
    // Over the pages, as a pushed page is.
    MouseArea { anchors.fill: parent }

    TextButton {
        objectName: "mobile-request-close"
        anchors { right: parent.right; rightMargin: 8; top: parent.top; topMargin: 10 }
        text: page.model.closeLabel
        onClicked: page.model.dismiss()
    }

    Flickable {
        anchors { fill: parent; topMargin: 56 }
        contentHeight: content.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
            spacing: 12
            ChatAvatar {
                anchors.horizontalCenter: parent.horizontalCenter
                avatarRadius: 36
                seed: page.model.avatar.seed
                label: page.model.avatar.label
                picked: page.model.avatar.picked
            }
            Text {
                objectName: "mobile-request-name"
                width: parent.width
                textFormat: Text.PlainText
                text: page.model.title
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                font.pixelSize: 22 * AppTheme.textScale
                font.bold: true
                color: AppTheme.onSurface
            }
            Text {
                objectName: "mobile-request-line"
                width: parent.width
                textFormat: Text.PlainText
                text: page.model.line
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 14 * AppTheme.textScale
                color: AppTheme.onSurfaceVariant
            }
            Column {
                objectName: "mobile-request-greeting"
                visible: page.model.greeting !== ""
                width: parent.width
                topPadding: 8
                spacing: 6
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: page.model.greetingLabel
                    elide: Text.ElideRight
                    font.pixelSize: 13 * AppTheme.textScale
                    color: AppTheme.onSurfaceVariant
                }
                Rectangle {
                    width: parent.width
                    height: greeting.implicitHeight + 24
                    radius: 12
                    color: AppTheme.dark ? AppTheme.surfaceContainerHighest : "white"
                    Text {
                        id: greeting
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        text: page.model.greeting
                        font.pixelSize: 15 * AppTheme.textScale
                        color: AppTheme.onSurface
                    }
                }
            }
            Item { width: 1; height: 8 }
            Row {
                width: parent.width
                spacing: 12
                Button {
                    id: decline
                    objectName: "mobile-request-decline"
                    width: (parent.width - parent.spacing) / 2
                    text: page.model.declineLabel
                    onClicked: page.model.decline()
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: decline.text
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        font.pixelSize: 16 * AppTheme.textScale
                        font.bold: true
                        color: AppTheme.onSurface
                    }
                    background: Rectangle {
                        implicitHeight: 48
                        radius: 14
                        color: decline.down ? AppTheme.desktopHover : AppTheme.dark ? AppTheme.surfaceContainerHighest : "white"
                    }
                }
                Button {
                    id: accept
                    objectName: "mobile-request-accept"
                    width: (parent.width - parent.spacing) / 2
                    text: page.model.acceptLabel
                    onClicked: page.model.accept()
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: accept.text
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        font.pixelSize: 16 * AppTheme.textScale
                        font.bold: true
                        color: AppTheme.onPrimary
                    }
                    background: Rectangle {
                        implicitHeight: 48
                        radius: 14
                        color: accept.down ? Qt.darker(AppTheme.primary, 1.1) : AppTheme.primary
                    }
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 24
                TextButton {
                    objectName: "mobile-request-report"
                    text: page.model.reportLabel
                    onClicked: page.model.report()
                }
                TextButton {
                    objectName: "mobile-request-block"
                    text: page.model.blockLabel
                    onClicked: page.model.block()
                }
            }
        }
    }
}
