import QtQuick
import Sorvani.App

// A transcript or translation under a bubble's content, below a hairline:
// a spinner while it runs, a one-line note while collapsed, else the text.
// A click collapses or expands it (the model ignores clicks while it runs).
// Its lines are made only while it is shown: every text bubble holds one,
// and hidden lines would still be laid out.
Column {
    id: block
    required property bool shown
    // The bubble's room; the lines take 260 at most.
    required property real maxWidth
    readonly property real widest: Math.min(260, maxWidth)
    property string text
    property bool running
    property bool collapsed
    property string runningText: L10n.t("正在转换…")
    property string collapsedText: L10n.t("文字已收起，点按展开")
    property string icon: "≡"
    property color color
    readonly property color faint: Qt.rgba(color.r, color.g, color.b, 0.65)
    signal toggled()
    visible: shown
    width: lines.item ? lines.item.width : 0
    topPadding: 6

    Loader {
        id: lines
        active: block.shown
        sourceComponent: Column {
            width: Math.min(block.widest, Math.max(textLine.implicitWidth, noteLine.implicitWidth))
            spacing: 6
            Rectangle { width: parent.width; height: 0.5; color: Qt.rgba(block.color.r, block.color.g, block.color.b, 0.2) }
            // Either line may be the narrower; it keeps to the start edge.
            Row {
                id: noteLine
                anchors.left: parent.left
                objectName: block.running ? "voice-transcript-loading" : "voice-transcript-collapsed"
                visible: block.running || block.collapsed
                spacing: block.running ? 6 : 4
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: block.running ? "⏳" : block.icon
                    font.pixelSize: (block.running ? 12 : 14) * AppTheme.textScale
                    color: block.faint
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: block.running ? block.runningText : block.collapsedText
                    font.pixelSize: 13 * AppTheme.textScale
                    color: block.faint
                }
            }
            Text {
                id: textLine
                objectName: "voice-transcript-text"
                anchors.left: parent.left
                visible: !block.running && !block.collapsed
                width: Math.min(implicitWidth, block.widest)
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: block.text
                font.pixelSize: 14 * AppTheme.textScale
                lineHeight: 1.35
                color: block.color
            }
        }
    }
    TapHandler { enabled: !block.running; onTapped: block.toggled() }
    Accessible.role: Accessible.Button
    Accessible.name: block.running ? block.runningText : block.collapsed ? block.collapsedText : block.text
    Accessible.onPressAction: if (!block.running) block.toggled()
}
