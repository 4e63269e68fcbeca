import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// Over a moments page while its tiles hold a comment input: the sheet from
// the bottom with the failure or the counter above the field, the field (up
// to four lines, Return adds a line) and "发送". A tap above it drops it.
Item {
    id: sheet
    property MomentCommentInputModel input: null
    signal dismissed()
    objectName: "moment-comment-sheet"
    visible: input !== null
    onVisibleChanged: if (visible) field.forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: "#33000000"
        MouseArea { anchors.fill: parent; onClicked: sheet.dismissed() }
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: content.implicitHeight + 20
        color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "#F7F7F7"
        MouseArea { anchors.fill: parent }
        ColumnLayout {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                visible: sheet.input !== null && (sheet.input.error !== "" || sheet.input.counter !== "")
                Text {
                    objectName: "comment-error"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: sheet.input ? sheet.input.error : ""
                    wrapMode: Text.Wrap
                    font.pixelSize: 12 * AppTheme.textScale
                    color: AppTheme.error
                }
                Text {
                    objectName: "moment-comment-counter"
                    textFormat: Text.PlainText
                    text: sheet.input ? sheet.input.counter : ""
                    font.pixelSize: 12 * AppTheme.textScale
                    color: sheet.input && sheet.input.counterFull ? AppTheme.error : AppTheme.outline
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                ScrollView {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(field.implicitHeight, 4 * lineHeight.height + 16)
                    TextArea {
                        id: field
                        objectName: "comment-input"
                        placeholderText: sheet.input ? sheet.input.hint : ""
                        text: sheet.input ? sheet.input.text : ""
                        wrapMode: TextArea.Wrap
                        font.pixelSize: 15 * AppTheme.textScale
                        color: AppTheme.onSurface
                        placeholderTextColor: AppTheme.outline
                        onTextChanged: {
                            if (length > 500) remove(500, length)
                            if (sheet.input) sheet.input.text = text
                        }
                        background: Rectangle { radius: 6; color: AppTheme.dark ? AppTheme.surface : "white" }
                    }
                }
                FontMetrics { id: lineHeight; font: field.font }
                ConfirmButton {
                    objectName: "comment-send"
                    text: L10n.t("发送")
                    enabled: sheet.input !== null && sheet.input.canSend
                    onClicked: sheet.input.send()
                }
            }
        }
    }
}
