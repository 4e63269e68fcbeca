import QtQuick
import Sorvani.App

// The banner of a new admin proposal over every page: it slides down from
// above the window, a tap opens the group's proposals, a flick up puts it
// away; the model hides it after a few seconds.
Item {
    id: toast
    required property ProposalToastModel model
    height: card.height + 8
    readonly property bool shown: model !== null && model.shown

    Rectangle {
        id: card
        objectName: "proposal-toast"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(480, toast.width - 24)
        height: 64
        y: toast.shown ? 8 : -1.2 * height
        opacity: toast.shown ? 1 : 0
        visible: opacity > 0
        radius: 14
        color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "white"
        border.width: AppTheme.dark ? 0 : 0.5
        border.color: AppTheme.outlineVariant
        Behavior on y { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        Behavior on opacity { NumberAnimation { duration: 220 } }
        Accessible.role: Accessible.Button
        Accessible.name: title.text
        Accessible.description: detail.text
        Accessible.onPressAction: toast.model.open()

        // The shadow of the raised card.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.margins: -1
            anchors.topMargin: 1
            anchors.bottomMargin: -2
            radius: parent.radius + 1
            color: AppTheme.dark ? "#40000000" : "#1A000000"
        }
        Rectangle {
            id: badge
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            radius: 18
            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
            Text { anchors.centerIn: parent; textFormat: Text.PlainText; text: "🗳"; font.pixelSize: 18 }
        }
        Column {
            anchors { left: badge.right; leftMargin: 12; right: chevron.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 2
            Text {
                id: title
                objectName: "proposal-toast-title"
                width: parent.width
                textFormat: Text.PlainText
                text: toast.model ? toast.model.title : ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 14 * AppTheme.textScale
                font.bold: true
                color: AppTheme.onSurface
            }
            Text {
                id: detail
                objectName: "proposal-toast-detail"
                width: parent.width
                textFormat: Text.PlainText
                text: toast.model ? toast.model.detail : ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.onSurfaceVariant
            }
        }
        Text {
            id: chevron
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            textFormat: Text.PlainText
            text: "›"
            font.pixelSize: 22
            color: AppTheme.outline
        }
        TapHandler { enabled: toast.shown; onTapped: toast.model.open() }
        DragHandler {
            target: null
            xAxis.enabled: false
            onActiveChanged: if (!active && centroid.velocity.y < 0) toast.model.hide()
        }
    }
}
