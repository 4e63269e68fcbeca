import QtQuick
import Sorvani.App

// The press-and-hold panel before the recovery words: the ring fills while
// the pointer is held and runs back when it is let go early. The ring only
// draws the model's state; the model decides when the hold is complete.
Rectangle {
    id: panel
    objectName: "hold-to-reveal"
    required property HoldToReveal hold
    property real fill: hold.level
    height: 300
    radius: 14
    color: AppTheme.desktopField

    states: [
        State {
            name: "filling"; when: panel.hold.holding
            PropertyChanges { target: panel; fill: 1 }
        },
        State {
            name: "emptying"; when: !panel.hold.holding && panel.hold.level < 1
            PropertyChanges { target: panel; fill: 0 }
        }
    ]
    transitions: [
        Transition {
            to: "filling"
            NumberAnimation { property: "fill"; from: 0; duration: panel.hold.holdMs }
        },
        Transition {
            to: "emptying"
            NumberAnimation { property: "fill"; from: panel.hold.level; duration: panel.hold.level * panel.hold.holdMs }
        }
    ]

    MouseArea {
        anchors.fill: parent
        onPressed: panel.hold.press()
        onReleased: panel.hold.release()
        onCanceled: panel.hold.release()
    }
    Column {
        anchors.centerIn: parent
        spacing: 12
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64; height: 64
            Canvas {
                id: ring
                objectName: "hold-ring"
                anchors.fill: parent
                property real fill: panel.fill
                onFillChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.lineWidth = 3
                    ctx.strokeStyle = AppTheme.desktopBorder
                    ctx.beginPath()
                    ctx.arc(32, 32, 30, 0, 2 * Math.PI)
                    ctx.stroke()
                    if (fill <= 0) return
                    ctx.strokeStyle = AppTheme.primary
                    ctx.lineCap = "round"
                    ctx.beginPath()
                    ctx.arc(32, 32, 30, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * fill)
                    ctx.stroke()
                }
            }
            Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "👁"; font.pixelSize: 24; color: AppTheme.primary }
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.t("长按查看助记词")
            font.pixelSize: 16 * AppTheme.textScale
            font.weight: 600
            color: AppTheme.onSurface
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.t("请确认周围没有人或摄像头")
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.outline
        }
    }
}
