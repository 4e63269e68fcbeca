import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's text size sheet: "取消", the title and "完成" over a preview
// drawn at the size chosen, and the four-stop slider under it. Nothing
// applies before "完成".
FocusScope {
    id: sheet
    objectName: "text-size-sheet"
    required property TextSizeDialogModel model
    readonly property real previewScale: AppTheme.textScale * model.previewFactor
    Keys.onEscapePressed: model.cancel()

    Rectangle {
        anchors.fill: parent
        color: "#66000000"
        MouseArea { anchors.fill: parent; onClicked: sheet.model.cancel() }
    }
    Rectangle {
        id: panel
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: sheet.height * 0.92
        radius: 16
        color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "white"
        MouseArea { anchors.fill: parent }
        // The lower corners stay square.
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 16
            color: parent.color
        }

        Item {
            id: header
            width: parent.width
            height: 52
            ToolButton {
                objectName: "text-size-cancel"
                anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                flat: true
                background: Item {}
                contentItem: Text { textFormat: Text.PlainText; text: sheet.model.cancelLabel; font.pixelSize: 16; color: AppTheme.onSurface }
                onClicked: sheet.model.cancel()
            }
            Text {
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: sheet.model.title
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: AppTheme.onSurface
            }
            ToolButton {
                id: done
                objectName: "text-size-done"
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                flat: true
                enabled: sheet.model.doneEnabled
                background: Item {}
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: sheet.model.doneLabel
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: done.enabled ? AppTheme.primary : AppTheme.outline
                }
                onClicked: sheet.model.done()
            }
        }
        Flickable {
            objectName: "text-size-preview"
            anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: divider.top }
            contentHeight: bubbles.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Column {
                id: bubbles
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 14
                PreviewBubble { objectName: "text-size-preview-out"; out: true; text: sheet.model.outgoingPreview }
                PreviewBubble { objectName: "text-size-preview-in"; text: sheet.model.incomingPreview }
                PreviewBubble { text: sheet.model.closingPreview }
            }
        }
        Rectangle { id: divider; anchors.bottom: slider.top; width: parent.width; height: 1; color: AppTheme.divider }
        Item {
            id: slider
            objectName: "text-size-slider"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16; bottomMargin: 12 }
            height: 100
            readonly property real step: (width - 28) / 3
            function stopX(index) { return 14 + index * step }
            function choose(x) { sheet.model.moveTo(Math.max(0, Math.min(3, Math.round((x - 14) / step)))) }

            Repeater {
                model: [{ at: 0, text: "A", size: 15 }, { at: 1, text: sheet.model.stopLabels[1] ?? "", size: 16 }, { at: 3, text: "A", size: 28 }]
                delegate: Text {
                    required property var modelData
                    x: slider.stopX(modelData.at) - 40
                    width: 80
                    y: slider.height - 50 - height
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: modelData.text
                    font.pixelSize: modelData.size
                    color: modelData.at === 1 ? AppTheme.outline : AppTheme.onSurface
                }
            }
            Rectangle { x: slider.stopX(0); y: 64; width: slider.stopX(3) - x; height: 1; color: AppTheme.outlineVariant }
            Repeater {
                model: 4
                delegate: Rectangle { required property int index; x: slider.stopX(index); y: 59; width: 1; height: 10; color: AppTheme.outlineVariant }
            }
            Rectangle {
                objectName: "text-size-thumb"
                x: slider.stopX(sheet.model.stop) - 14
                y: 50
                width: 28; height: 28; radius: 14
                color: "white"
                border.color: "#2E000000"
                Behavior on x { NumberAnimation { duration: 120 } }
            }
            MouseArea {
                anchors.fill: parent
                onReleased: mouse => slider.choose(mouse.x)
                onPositionChanged: mouse => { if (pressed) slider.choose(mouse.x) }
            }
        }
    }

    component PreviewBubble: Item {
        id: bubble
        property string text
        property bool out: false
        width: bubbles.width
        height: Math.max(out ? 0 : 36, box.height)
        Rectangle {
            id: logo
            visible: !bubble.out
            width: 36; height: 36; radius: 8
            color: "#12D799"
            Text { anchors.centerIn: parent; textFormat: Text.PlainText; text: "💬"; font.pixelSize: 20 }
        }
        Rectangle {
            id: box
            readonly property real room: bubble.width - 48 - (bubble.out ? 0 : 44)
            x: bubble.out ? bubble.width - width : 44
            width: Math.min(room, label.implicitWidth + 24)
            height: label.implicitHeight + 20
            radius: 10
            color: bubble.out ? (AppTheme.dark ? "#1F3A66" : "#CCE0FF") : (AppTheme.dark ? "#2B2D31" : "#EBECEF")
            Text {
                id: label
                x: 12; y: 10
                width: Math.min(implicitWidth, box.room - 24)
                textFormat: Text.PlainText
                text: bubble.text
                wrapMode: Text.Wrap
                font.pixelSize: 16 * sheet.previewScale
                color: AppTheme.onSurface
            }
        }
    }
}
