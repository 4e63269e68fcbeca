import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// One call record on the phone: in selection mode a round check first; the
// friend's avatar (a neutral one for an unknown peer), the name above the
// direction, the kind and the result, both in the error colour for a missed
// incoming call; the time, and outside selection mode the call-back button.
Rectangle {
    id: row
    required property var record
    property bool selecting: false
    signal tapped()
    signal callBack()

    height: 72
    color: tap.pressed ? AppTheme.surfaceContainerHigh : AppTheme.surface
    Accessible.role: Accessible.Button
    Accessible.name: record.title + ", " + record.subtitle + ", " + record.time
    Accessible.checked: selecting && record.picked
    Accessible.onPressAction: row.tapped()

    TapHandler { id: tap; onTapped: row.tapped() }

    Row {
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 12
        RoundCheck {
            visible: row.selecting
            anchors.verticalCenter: parent.verticalCenter
            selected: row.record.picked
        }
        Item {
            width: 48
            height: 48
            anchors.verticalCenter: parent.verticalCenter
            ChatAvatar {
                visible: row.record.known
                avatarRadius: 24
                seed: row.record.avatar.seed ?? ""
                label: row.record.avatar.label ?? ""
                picked: row.record.avatar.picked ?? ""
                picture: row.record.avatar.picture
            }
            Rectangle {
                visible: !row.record.known
                anchors.fill: parent
                radius: 24
                color: AppTheme.surfaceContainerHigh
                Text {
                    anchors.centerIn: parent
                    text: "👤"
                    textFormat: Text.PlainText
                    font.pixelSize: 22
                    color: AppTheme.onSurfaceVariant
                }
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 16 - 48 - 12 - (row.selecting ? 34 : 0) - trailing.width - 28
            spacing: 3
            Text {
                width: parent.width
                text: row.record.title
                textFormat: Text.PlainText
                color: row.record.missed ? AppTheme.error : AppTheme.onSurface
                font.pixelSize: 16
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: (row.record.missed ? "↙ " : row.record.out ? "↗ " : "↙ ") + row.record.subtitle
                textFormat: Text.PlainText
                color: row.record.missed ? AppTheme.error : AppTheme.outline
                font.pixelSize: 13
                elide: Text.ElideRight
            }
        }
    }
    Row {
        id: trailing
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 4
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: row.record.time
            textFormat: Text.PlainText
            color: AppTheme.outline
            font.pixelSize: 13
        }
        ToolButton {
            objectName: "call-log-call-back"
            visible: !row.selecting
            enabled: row.record.callable
            flat: true
            width: 44
            height: 44
            background: Rectangle { radius: 22; color: parent.down ? AppTheme.desktopHover : "transparent" }
            contentItem: ThemeGlyph {
                text: row.record.video ? "🎥" : "📞"
                pixelSize: 20
                color: AppTheme.primary
                opacity: parent.enabled ? 1 : 0.35
            }
            ToolTip.text: row.record.kind
            ToolTip.visible: hovered
            Accessible.name: row.record.kind
            onClicked: row.callBack()
        }
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 76 }
        height: 0.5
        color: AppTheme.outlineVariant
    }
}
