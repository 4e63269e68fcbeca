import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's dialog for the PIN of a sealed message: the lock, the hint,
// the masked field with its eye, the tries left, then 取消 and 确认.
FocusScope {
    id: dialog
    required property PinEntryDialogModel model
    objectName: "pin-entry-dialog"
    readonly property color accent: "#D9F07A"
    Keys.onEscapePressed: model.cancel()

    Rectangle {
        objectName: "dialog-barrier"
        anchors.fill: parent
        color: "#66000000"
        MouseArea { anchors.fill: parent; onClicked: dialog.model.dismiss() }
    }
    Rectangle {
        objectName: "pin-entry-surface"
        x: 45
        width: parent.width - 90
        height: Math.min(content.implicitHeight + 33 + 26, parent.height - 48)
        anchors.verticalCenter: parent.verticalCenter
        radius: 20
        color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "white"
        MouseArea { anchors.fill: parent }
        Column {
            id: content
            x: 23
            y: 33
            width: parent.width - 46
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 63
                height: 63
                radius: 10
                color: "black"
                Text { anchors.centerIn: parent; textFormat: Text.PlainText; text: "🔒"; font.pixelSize: 30; color: dialog.accent }
            }
            Item { width: 1; height: 17 }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: dialog.model.title
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 18 * AppTheme.textScale
                font.bold: true
                color: AppTheme.onSurface
            }
            Item { width: 1; height: 9 }
            Text {
                objectName: "pin-entry-hint"
                width: parent.width
                textFormat: Text.PlainText
                text: dialog.model.hintLine
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 12 * AppTheme.textScale
                color: dialog.model.hintMuted ? AppTheme.onSurfaceVariant : AppTheme.onSurface
            }
            Item { width: 1; height: 9 }
            TextField {
                id: field
                objectName: "pin-entry-field"
                width: parent.width
                maximumLength: 8
                echoMode: dialog.model.reveal ? TextInput.Normal : TextInput.Password
                passwordCharacter: "●"
                font.pixelSize: 16 * AppTheme.textScale
                font.letterSpacing: dialog.model.reveal ? 0 : 2
                color: AppTheme.onSurface
                leftPadding: 14
                rightPadding: 14 + 20 + 8
                topPadding: 12
                bottomPadding: 12
                inputMethodHints: Qt.ImhNoPredictiveText
                EnterKey.type: Qt.EnterKeyDone
                background: Rectangle {
                    radius: 10
                    color: "transparent"
                    border.width: 1
                    border.color: AppTheme.onSurface
                }
                onTextChanged: dialog.model.pin = text
                onAccepted: dialog.model.confirm()
                Component.onCompleted: forceActiveFocus()
                Text {
                    objectName: "pin-entry-reveal"
                    anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                    textFormat: Text.PlainText
                    // An open eye while masked, a crossed one while shown.
                    text: dialog.model.reveal ? "🙈" : "👁"
                    font.pixelSize: 20
                    color: AppTheme.outline
                    TapHandler { onTapped: dialog.model.toggleReveal() }
                    Accessible.role: Accessible.Button
                    Accessible.name: dialog.model.reveal ? L10n.t("隐藏 PIN 码") : L10n.t("显示 PIN 码")
                    Accessible.onPressAction: dialog.model.toggleReveal()
                }
            }
            Item { width: 1; height: 8; visible: tries.visible }
            Text {
                id: tries
                objectName: "pin-entry-tries"
                visible: dialog.model.triesText !== ""
                width: parent.width
                textFormat: Text.PlainText
                text: dialog.model.triesText
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.error
            }
            Item { width: 1; height: 20 }
            Row {
                width: parent.width
                spacing: 16
                Repeater {
                    model: [
                        { key: "cancel", label: dialog.model.cancelLabel },
                        { key: "confirm", label: dialog.model.confirmLabel }
                    ]
                    delegate: Button {
                        id: choice
                        required property var modelData
                        readonly property bool confirming: modelData.key === "confirm"
                        objectName: "pin-entry-" + modelData.key
                        width: (parent.width - 16) / 2
                        height: 49
                        enabled: !confirming || dialog.model.ready
                        text: modelData.label
                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: choice.text
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 16 * AppTheme.textScale
                            font.bold: true
                            color: choice.confirming ? "black" : AppTheme.onSurface
                            opacity: choice.enabled ? 1 : 0.45
                        }
                        background: Rectangle {
                            radius: 20
                            color: choice.confirming ? dialog.accent
                                                     : (AppTheme.dark ? AppTheme.surfaceContainerHighest : "#F2F3F5")
                            opacity: choice.enabled ? (choice.down ? 0.8 : 1) : 0.5
                        }
                        onClicked: confirming ? dialog.model.confirm() : dialog.model.cancel()
                    }
                }
            }
        }
    }
}
