import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The bar of a pushed page: the back button, the title (tappable when
// asked) and the actions at its end.
Rectangle {
    id: bar
    property string title: ""
    property alias titleExtras: titleRow.data
    property alias actions: actionRow.data
    property bool titleTappable: false
    // The title in the middle of the bar rather than after the back button.
    property bool centredTitle: false
    signal back()
    signal titleTapped()
    implicitHeight: 56
    color: AppTheme.dark ? AppTheme.surface : "#F2F3F5"

    ToolButton {

        flat: true

        background: Rectangle { radius: 18; color: parent.down ? AppTheme.desktopHover : "transparent" }
        id: backButton
        objectName: "mobile-back"
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        text: L10n.rightToLeft ? "›" : "‹"
        font.pixelSize: 30
        // The style's own ink is dark whatever the theme.
        palette.windowText: AppTheme.onSurface
        palette.buttonText: AppTheme.onSurface
        ToolTip.text: L10n.t("返回")
        ToolTip.visible: hovered
        Accessible.name: L10n.t("返回")
        onClicked: bar.back()
    }
    // The title's room: the bar less the back button, the actions and the tag
    // after the title; a centred title keeps clear of the wider side on both.
    readonly property real titleRoom: centredTitle
        ? bar.width - 2 * Math.max(backButton.width + 4, actionPill.width + 8) - 16
        : bar.width - backButton.width - actionPill.width - 24 - 68
    Row {
        id: titleRow
        anchors.left: bar.centredTitle ? undefined : backButton.right
        anchors.leftMargin: 4
        anchors.horizontalCenter: bar.centredTitle ? parent.horizontalCenter : undefined
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
            objectName: "mobile-bar-title"
            Accessible.role: bar.titleTappable ? Accessible.Button : Accessible.StaticText
            Accessible.name: bar.title
            Accessible.onPressAction: bar.titleTapped()
            width: Math.min(implicitWidth, bar.titleRoom)
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: bar.title
            elide: Text.ElideRight
            font.pixelSize: 20 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
            TapHandler { enabled: bar.titleTappable; onTapped: bar.titleTapped() }
        }
    }
    // Never hidden itself: a hidden pill would hide the actions it counts,
    // and a page coming back (shown again) would find none to show it.
    Rectangle {
        id: actionPill
        objectName: "mobile-bar-actions"
        readonly property bool shown: actionRow.visibleChildren.length > 0
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        width: shown ? actionRow.implicitWidth + 16 : 0
        height: 44
        radius: 20
        color: !shown ? "transparent" : AppTheme.dark ? AppTheme.surfaceContainerHigh : "white"
        Row {
            id: actionRow
            anchors.centerIn: parent
            spacing: 20
        }
    }
}
