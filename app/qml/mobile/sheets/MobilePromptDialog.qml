import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's text question: the centred title, its note, the filled field
// with the focus (one line, or two to six), its error and counter, then 取消
// and 保存 side by side. A tap outside cancels.
FocusScope {
    id: dialog
    required property TextDialogModel model
    objectName: "text-dialog"
    focus: true
    Keys.onEscapePressed: model.dismiss()

    Rectangle {
        objectName: "dialog-barrier"
        anchors.fill: parent
        color: "#66000000"
        MouseArea { anchors.fill: parent; onClicked: dialog.model.dismiss() }
    }
    Rectangle {
        objectName: "mobile-prompt-surface"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 400)
        height: Math.min(content.implicitHeight + 48, parent.height - 48)
        radius: 20
        color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "white"
        MouseArea { anchors.fill: parent }
        Column {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
            spacing: 16
            Text {
                objectName: "mobile-prompt-title"
                width: parent.width
                textFormat: Text.PlainText
                text: dialog.model.title
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 19 * AppTheme.textScale
                font.bold: true
                color: AppTheme.onSurface
            }
            // Why the question asks, under its title.
            Text {
                objectName: "mobile-prompt-note"
                visible: text !== ""
                width: parent.width
                textFormat: Text.PlainText
                text: dialog.model.description
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.onSurfaceVariant
            }
            Column {
                width: parent.width
                spacing: 4
                Loader {
                    width: parent.width
                    sourceComponent: dialog.model.multiline ? manyLines : oneLine
                }
                Item {
                    width: parent.width
                    visible: dialog.model.errorText !== "" || dialog.model.counterText !== ""
                    implicitHeight: Math.max(error.implicitHeight, counter.implicitHeight)
                    Text {
                        id: error
                        objectName: "text-dialog-error"
                        anchors { left: parent.left; right: counter.left; rightMargin: 8 }
                        leftPadding: 12
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        text: dialog.model.errorText
                        font.pixelSize: 12 * AppTheme.textScale
                        color: AppTheme.error
                    }
                    Text {
                        id: counter
                        objectName: "text-dialog-counter"
                        anchors.right: parent.right
                        rightPadding: 12
                        textFormat: Text.PlainText
                        text: dialog.model.counterText
                        font.pixelSize: 12 * AppTheme.textScale
                        color: dialog.model.over ? AppTheme.error : AppTheme.outline
                    }
                }
            }
            Row {
                width: parent.width
                spacing: 12
                Repeater {
                    model: [
                        { key: "cancel", label: dialog.model.cancelLabel },
                        { key: "action", label: dialog.model.actionLabel }
                    ]
                    delegate: Button {
                        id: choice
                        required property var modelData
                        readonly property bool confirming: modelData.key === "action"
                        objectName: "text-dialog-" + modelData.key
                        width: (parent.width - 12) / 2
                        height: 48
                        enabled: !confirming || dialog.model.ready
                        text: modelData.label
                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: choice.text
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            font.pixelSize: 16 * AppTheme.textScale
                            font.weight: Font.DemiBold
                            color: choice.confirming ? AppTheme.onPrimary : AppTheme.onSurface
                            opacity: choice.enabled ? 1 : 0.45
                        }
                        background: Rectangle {
                            radius: 24
                            color: choice.confirming ? AppTheme.primary
                                                     : (AppTheme.dark ? AppTheme.surfaceContainerHighest : "#F2F3F5")
                            opacity: choice.enabled ? (choice.down ? 0.8 : 1) : 0.5
                        }
                        onClicked: confirming ? dialog.model.submit() : dialog.model.cancel()
                    }
                }
            }
        }
    }

    // The field's fill, edged in the error colour while the text is too long.
    component PromptFill: Rectangle {
        objectName: "mobile-prompt-fill"
        radius: 12
        color: AppTheme.dark ? AppTheme.surfaceContainerHighest : "#EFF0F2"
        border.width: dialog.model.over ? 1 : 0
        border.color: AppTheme.error
    }
    Component {
        id: oneLine
        TextField {
            objectName: "text-dialog-field"
            text: dialog.model.initial
            placeholderText: dialog.model.hint
            placeholderTextColor: AppTheme.outline
            font.pixelSize: 16 * AppTheme.textScale
            color: AppTheme.onSurface
            leftPadding: 14
            rightPadding: 14
            topPadding: 12
            bottomPadding: 12
            EnterKey.type: Qt.EnterKeyDone
            background: PromptFill {}
            onTextChanged: dialog.model.text = text
            onAccepted: dialog.model.submit()
            // Editing goes on at the end of what is there.
            Component.onCompleted: {
                cursorPosition = length
                forceActiveFocus()
            }
        }
    }
    // Two to six lines high, scrolling beyond; Return starts a new line.
    Component {
        id: manyLines
        Flickable {
            id: lines
            objectName: "text-dialog-lines"
            readonly property real fieldPadding: 24
            // A line as the text lays it out, fallback fonts included.
            readonly property real lineHeight: area.contentHeight / Math.max(1, area.lineCount)
            height: Math.min(Math.max(contentHeight, 2 * lineHeight + fieldPadding), 6 * lineHeight + fieldPadding)
            contentHeight: area.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            TextArea.flickable: TextArea {
                id: area
                objectName: "text-dialog-field"
                text: dialog.model.initial
                placeholderText: dialog.model.hint
                placeholderTextColor: AppTheme.outline
                font.pixelSize: 16 * AppTheme.textScale
                color: AppTheme.onSurface
                wrapMode: TextEdit.Wrap
                leftPadding: 14
                rightPadding: 14
                topPadding: lines.fieldPadding / 2
                bottomPadding: lines.fieldPadding / 2
                background: PromptFill {}
                onTextChanged: dialog.model.text = text
                Component.onCompleted: {
                    cursorPosition = length
                    forceActiveFocus()
                }
            }
        }
    }
}
