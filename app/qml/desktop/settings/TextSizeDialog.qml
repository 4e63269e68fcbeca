import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// The text size dialog: a preview at the size chosen, the size slider and
// the chosen size's name; nothing applies before "完成".
DialogFrame {
    id: dialog
    required property TextSizeDialogModel model
    objectName: "text-size-dialog"
    title: model.title
    maxWidth: 440
    onDismissed: model.dismiss()
    readonly property var colors: model.previewColors(AppTheme.dark)
    readonly property real previewScale: AppTheme.textScale * model.previewFactor

    component PreviewBubble: Rectangle {
        id: bubble
        property string text
        property bool out: false
        anchors.right: out ? parent.right : undefined
        anchors.left: out ? undefined : parent.left
        width: Math.min(280, bubbleText.implicitWidth + 20)
        height: bubbleText.implicitHeight + 14
        radius: 8
        color: out ? dialog.colors.outgoing : dialog.colors.incoming
        Text {
            id: bubbleText
            textFormat: Text.PlainText
            x: 10; y: 7
            width: Math.min(implicitWidth, 260)
            text: bubble.text
            wrapMode: Text.Wrap
            font.pixelSize: 14.5 * dialog.previewScale
            color: dialog.colors.text
        }
    }

    Column {
        width: parent.width
        spacing: 0
        // Its height holds the largest size, so the slider and the buttons
        // keep their place while the preview grows; beyond (a large system
        // text scale) it scrolls.
        Rectangle {
            objectName: "text-size-preview"
            width: parent.width
            height: 150
            radius: 8
            color: dialog.colors.background
            Flickable {
                anchors.fill: parent
                anchors.margins: 12
                clip: true
                contentHeight: bubbles.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: bubbles
                    width: parent.width
                    topPadding: 4
                    bottomPadding: 4
                    spacing: 8
                    PreviewBubble { objectName: "text-size-preview-out"; out: true; text: dialog.model.outgoingPreview }
                    PreviewBubble { objectName: "text-size-preview-in"; text: dialog.model.incomingPreview }
                }
            }
        }
        Item { width: 1; height: 12 }
        RowLayout {
            width: parent.width
            spacing: 8
            Text { textFormat: Text.PlainText; text: "A"; font.pixelSize: 13; color: AppTheme.onSurface }
            Slider {
                id: slider
                objectName: "text-size-slider"
                Layout.fillWidth: true
                from: 0
                to: dialog.model.stopLabels.length - 1
                stepSize: 1
                snapMode: Slider.SnapAlways
                value: dialog.model.stop
                onMoved: dialog.model.moveTo(value)
                ToolTip.visible: pressed
                ToolTip.text: dialog.model.stopLabels[dialog.model.stop] ?? ""
            }
            Text { textFormat: Text.PlainText; text: "A"; font.pixelSize: 22; color: AppTheme.onSurface }
        }
        Text {
            objectName: "text-size-name"
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: dialog.model.valueName
            font.pixelSize: 13
            color: AppTheme.outline
        }
    }

    actions: [
        ConfirmButton {
            objectName: "text-size-done"
            text: dialog.model.doneLabel
            enabled: dialog.model.doneEnabled
            onClicked: dialog.model.done()
        },
        TextButton {
            objectName: "text-size-cancel"
            text: dialog.model.cancelLabel
            onClicked: dialog.model.cancel()
        }
    ]
}
