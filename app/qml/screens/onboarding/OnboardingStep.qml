import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The frame of every onboarding step: title, subtitle, body and bottom
// element in a centred scrolling column no wider than maxContentWidth; "返回"
// on every step after the first, and an optional action at the top right.
Rectangle {
    id: step
    property string title
    property string subtitle
    property real maxContentWidth: 440
    property StackView stack
    default property alias body: content.data
    property alias topRight: topRightSlot.data
    color: AppTheme.desktopPanel
    // People starting it from a terminal, and the test of the real program,
    // see where the onboarding is.
    StackView.onActivated: console.info("onboarding step shown:", objectName)
    Behavior on color { ColorAnimation { duration: 200 } }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.height + 112
        clip: true
        Column {
            id: column
            y: 56
            // A phone's narrow window keeps margins of 20.
            width: Math.min(step.maxContentWidth, step.width - (step.width < 600 ? 40 : 80))
            x: (step.width - width) / 2
            spacing: 16
            Text {
                textFormat: Text.PlainText
                objectName: "step-title"
                width: parent.width
                text: step.title
                color: AppTheme.onSurface
                font.pixelSize: 26 * AppTheme.textScale
                font.bold: true
                wrapMode: Text.Wrap
            }
            Text {
                textFormat: Text.PlainText
                visible: step.subtitle !== ""
                width: parent.width
                text: step.subtitle
                color: AppTheme.onSurfaceVariant
                font.pixelSize: 14 * AppTheme.textScale
                lineHeight: 1.5
                wrapMode: Text.Wrap
            }
            Column {
                id: content
                width: parent.width
                spacing: 12
            }
        }
    }

    TextButton {
        objectName: "step-back"
        visible: step.stack !== null && step.StackView.index > 0
        anchors.left: parent.left; anchors.leftMargin: 16; y: 16
        text: "← " + L10n.t("返回")
        onClicked: step.stack.pop()
    }

    Item {
        id: topRightSlot
        anchors { right: parent.right; top: parent.top; margins: 16 }
        width: childrenRect.width
        height: childrenRect.height
    }
}
