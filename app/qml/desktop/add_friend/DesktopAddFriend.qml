import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// The add-friend pane: the link field and its buttons, the recognised
// invite with the greeting and "发送请求", and beside it (below it when
// narrow) the account's own QR code.
Rectangle {
    id: page
    objectName: "add-friend"
    required property AddFriendPaneModel model
    required property MyQrModel myQr
    color: AppTheme.desktopPanel

    PanelHeader {
        id: header
        width: parent.width
        title: L10n.t("加好友")
    }
    ScrollView {
        id: scroll
        anchors { top: header.bottom; bottom: parent.bottom; left: parent.left; right: parent.right }
        contentWidth: availableWidth
        readonly property bool wide: availableWidth >= 620

        GridLayout {
            width: scroll.availableWidth
            columns: scroll.wide ? 3 : 1
            columnSpacing: 24
            rowSpacing: 24

            ColumnLayout {
                id: addPart
                objectName: "add-friend-add"
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                Layout.margins: 20
                spacing: 12

                Text {
                    textFormat: Text.PlainText
                    text: L10n.t("添加对方")
                    font.pixelSize: 16 * AppTheme.textScale
                    font.weight: 600
                    color: AppTheme.onSurface
                }
                Text {
                    textFormat: Text.PlainText
                    visible: page.model.linkInput
                    Layout.fillWidth: true
                    text: L10n.t("粘贴对方发来的好友链接，或打开对方的二维码图片")
                    wrapMode: Text.Wrap
                    font.pixelSize: 13 * AppTheme.textScale
                    color: AppTheme.onSurfaceVariant
                }
                RowLayout {
                    visible: page.model.linkInput
                    Layout.fillWidth: true
                    spacing: 8
                    DialogField {
                        id: linkField
                        objectName: "add-friend-link"
                        Layout.fillWidth: true
                        placeholderText: L10n.t("好友链接")
                        placeholderTextColor: AppTheme.outline
                        text: page.model.linkText
                        onTextEdited: page.model.linkText = text
                        onAccepted: page.model.check(text)
                    }
                    ChatIconButton {
                        objectName: "add-friend-paste"
                        text: "📋"
                        tip: L10n.t("粘贴")
                        onClicked: page.model.paste()
                    }
                }
                RowLayout {
                    visible: page.model.linkInput
                    spacing: 12
                    TextButton {
                        objectName: "add-friend-image"
                        text: L10n.t("打开二维码图片")
                        enabled: !page.model.busy
                        onClicked: page.model.fromImage()
                    }
                    ConfirmButton {
                        objectName: "add-friend-recognise"
                        text: L10n.t("识别")
                        enabled: !page.model.busy
                        onClicked: page.model.check(linkField.text)
                    }
                }
                Rectangle {
                    objectName: "add-friend-result"
                    visible: page.model.resultShown
                    Layout.fillWidth: true
                    implicitHeight: result.implicitHeight + 32
                    radius: 12
                    color: AppTheme.desktopField
                    ColumnLayout {
                        id: result
                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                        spacing: 8
                        Text {
                            objectName: "add-friend-headline"
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: page.model.headline
                            elide: Text.ElideRight
                            font.pixelSize: 15 * AppTheme.textScale
                            font.bold: page.model.headlineIsName
                            color: AppTheme.onSurface
                        }
                        Text {
                            objectName: "add-friend-id"
                            textFormat: Text.PlainText
                            visible: page.model.idLine !== ""
                            text: page.model.idLine
                            font.pixelSize: 13 * AppTheme.textScale
                            color: AppTheme.onSurfaceVariant
                        }
                        Text {
                            objectName: "add-friend-validity"
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: page.model.validity
                            // A Chinese line breaks between any two characters, "小时" too:
                            // it shrinks a little to stay on one line before it wraps.
                            wrapMode: Text.Wrap
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 10 * AppTheme.textScale
                            font.pixelSize: 12 * AppTheme.textScale
                            color: AppTheme.onSurfaceVariant
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: L10n.t("打招呼（可选）")
                            font.pixelSize: 13 * AppTheme.textScale
                            color: AppTheme.onSurface
                        }
                        DialogField {
                            objectName: "add-friend-greeting"
                            Layout.fillWidth: true
                            placeholderText: L10n.t("跟对方说一句话")
                            placeholderTextColor: AppTheme.outline
                            maximumLength: page.model.greetingMax
                            text: page.model.greeting
                            onTextEdited: page.model.greeting = text
                        }
                        ConfirmButton {
                            objectName: "add-friend-send"
                            text: L10n.t("发送请求")
                            enabled: !page.model.busy
                            onClicked: page.model.send()
                        }
                    }
                }
            }
            Rectangle {
                objectName: "add-friend-divider"
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: scroll.wide ? 20 : 0
                Layout.fillWidth: !scroll.wide
                Layout.preferredWidth: 1
                Layout.preferredHeight: scroll.wide ? 420 : 1
                color: AppTheme.desktopBorder
            }
            DesktopMyQr {
                model: page.myQr
                Layout.alignment: scroll.wide ? Qt.AlignTop : Qt.AlignHCenter
                Layout.margins: 20
            }
        }
    }
}
