import QtQuick
import QtQuick.Controls
import Sorvani.App

// The bar beside a hovered bubble: a quick 👍 that unfolds all quick
// reactions, reply, forward and more. Each button hands its key back.
Column {
    id: hoverBar
    required property MessageBubbleModel model
    readonly property var bar: model.hoverBar
    property bool unfolded: false
    readonly property color separator: Qt.rgba(AppTheme.outlineVariant.r, AppTheme.outlineVariant.g,
                                               AppTheme.outlineVariant.b, AppTheme.dark ? 0.4 : 0.7)
    objectName: "hover-bar"
    spacing: 6

    // The bubble stays hovered while the pointer is on its bar.
    readonly property bool pointerIn: barHover.hovered
    HoverHandler {
        id: barHover
        // The rows under the bar take no hover from it: their own bars would cover it.
        blocking: true
        onHoveredChanged: if (!hovered) hoverBar.unfolded = false
    }

    component Panel: Rectangle {
        radius: 8
        color: AppTheme.desktopMenu
        border.color: AppTheme.desktopBorder
        clip: true
    }

    component BarButton: Rectangle {
        id: button
        property string glyph
        property string tip
        property int glyphSize: 19
        property color glyphColor: AppTheme.onSurfaceVariant
        signal clicked()
        signal entered()
        width: 36
        height: 32
        color: hover.hovered ? AppTheme.desktopHover : "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: button.tip !== "" ? button.tip : button.glyph
        Accessible.onPressAction: button.clicked()
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: button.glyph
            font.pixelSize: button.glyphSize
            color: button.glyphColor
        }
        HoverHandler { id: hover; onHoveredChanged: if (hovered) button.entered() }
        TapHandler { onTapped: button.clicked() }
        ToolTip.visible: tip !== "" && hover.hovered
        ToolTip.delay: 500
        ToolTip.text: tip
    }

    component Separator: Rectangle { width: 1; height: 32; color: hoverBar.separator }

    Panel {
        id: reactionPanel
        visible: hoverBar.unfolded && hoverBar.bar.reactions.length > 0
        width: reactionCells.implicitWidth
        height: 36
        anchors.right: hoverBar.model.out ? parent.right : undefined
        Row {
            id: reactionCells
            Repeater {
                model: hoverBar.bar.reactions
                delegate: Rectangle {
                    required property var modelData
                    objectName: "bar-react-" + modelData.value
                    width: Math.max(38, glyph.implicitWidth + 10)
                    height: 36
                    color: modelData.mine ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                                          : "transparent"
                    Behavior on color { ColorAnimation { duration: 200 } }
                    Text {
                        id: glyph
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: modelData.value
                        font.pixelSize: modelData.word ? 11 : 20
                        font.bold: modelData.word
                        color: AppTheme.onSurface
                    }
                    TapHandler { onTapped: hoverBar.model.barAction("react:" + modelData.value) }
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.value
                    Accessible.onPressAction: hoverBar.model.barAction("react:" + modelData.value)
                }
            }
        }
    }

    Panel {
        id: buttonPanel
        width: buttons.implicitWidth
        height: 32
        anchors.right: hoverBar.model.out ? parent.right : undefined
        Row {
            id: buttons
            BarButton {
                objectName: "bar-thumbs-up"
                visible: hoverBar.bar.reactions.length > 0
                glyph: "👍"
                glyphSize: 17
                onEntered: hoverBar.unfolded = true
                onClicked: hoverBar.model.barAction("react:👍")
            }
            Separator { visible: hoverBar.bar.reactions.length > 0 }
            BarButton {
                objectName: "bar-reply"
                visible: hoverBar.bar.reply
                glyph: "↩"
                tip: L10n.t("回复")
                onEntered: hoverBar.unfolded = false
                onClicked: hoverBar.model.barAction("reply")
            }
            Separator { visible: hoverBar.bar.reply }
            BarButton {
                objectName: "bar-forward"
                visible: hoverBar.bar.forward
                glyph: "↪"
                tip: L10n.t("转发")
                onEntered: hoverBar.unfolded = false
                onClicked: hoverBar.model.barAction("forward")
            }
            Separator { visible: hoverBar.bar.forward }
            BarButton {
                id: more
                objectName: "bar-more"
                glyph: "⋯"
                glyphSize: 20
                glyphColor: AppTheme.primary
                tip: L10n.t("更多")
                onEntered: hoverBar.unfolded = false
                onClicked: {
                    const at = more.mapToItem(null, 0, 0)
                    hoverBar.model.more(at.x, at.y, more.width, more.height)
                }
            }
        }
    }
}
