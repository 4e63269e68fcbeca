import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A row of a settings card, at least 54 high: the icon, the title (at most
// half the width beside a value), the value filling the rest to the end, an
// extra icon and the trailing element, a chevron when none is given; the
// subtitle under it.
// Without `tappable` it does not react to taps.
Item {
    id: row
    // The names of drawn icons.
    property string icon: ""
    property string title: ""
    property real titleSize: 14
    property string subtitle: ""
    property string value: ""
    property real valueSize: 14
    property string extraIcon: ""
    property Component trailingElement: null
    property real endInset: 12
    property bool tappable: false
    // Set by the card: a thin line above every row but its first.
    property bool divided: false
    // Whether the row stands in its card (a card of a list filters its rows).
    property bool shown: true
    visible: shown
    signal tapped()
    implicitHeight: Math.max(54, lines.implicitHeight + 20)
    Accessible.role: Accessible.Button
    Accessible.name: row.title
    Accessible.description: row.value !== "" ? row.value : row.subtitle
    Accessible.onPressAction: if (row.tappable) row.tapped()

    Rectangle {
        anchors.fill: parent
        color: tap.pressed ? AppTheme.desktopHover : "transparent"
    }
    TapHandler { id: tap; enabled: row.tappable; onTapped: row.tapped() }
    Rectangle {
        visible: row.divided
        anchors { left: parent.left; leftMargin: 16; right: parent.right }
        height: 1
        color: AppTheme.divider
    }
    // The icon in a box of 28, as wide whatever the drawing.
    Item {
        id: iconBox
        visible: row.icon !== ""
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        width: visible ? 28 : 0
        height: 28
        DrawnIcon {
            objectName: "settings-row-icon"
            anchors.centerIn: parent
            width: 20
            height: 20
            name: row.icon
            color: AppTheme.onSurfaceVariant
        }
    }
    Column {
        id: lines
        anchors { left: iconBox.right; leftMargin: row.icon !== "" ? 8 : 0; right: ends.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 2
        Item {
            width: parent.width
            height: Math.max(titleText.implicitHeight, valueText.implicitHeight)
            Text {
                id: titleText
                objectName: "settings-row-title"
                // Half the row beside a value; without one the whole line,
                // wrapping (a switch's long English or German label).
                width: Math.min(implicitWidth, row.value !== "" ? row.width / 2 : parent.width)
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: row.title
                wrapMode: row.value !== "" ? Text.NoWrap : Text.Wrap
                elide: Text.ElideRight
                font.pixelSize: row.titleSize * AppTheme.textScale
                color: AppTheme.onSurface
            }
            Text {
                id: valueText
                objectName: "settings-row-value"
                anchors { left: titleText.right; leftMargin: 12; right: parent.right; verticalCenter: parent.verticalCenter }
                textFormat: Text.PlainText
                text: row.value
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: row.valueSize * AppTheme.textScale
                color: AppTheme.outline
            }
        }
        Text {
            objectName: "settings-row-subtitle"
            visible: row.subtitle !== ""
            width: parent.width
            // At the start edge in right to left too, whatever the script.
            horizontalAlignment: Text.AlignLeft
            textFormat: Text.PlainText
            text: row.subtitle
            wrapMode: Text.Wrap
            font.pixelSize: 12 * AppTheme.textScale
            color: AppTheme.outline
        }
    }
    Row {
        id: ends
        anchors { right: parent.right; rightMargin: row.endInset; verticalCenter: parent.verticalCenter }
        spacing: 6
        DrawnIcon {
            objectName: "settings-row-extra-icon"
            visible: row.extraIcon !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            name: row.extraIcon
            color: AppTheme.outline
        }
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: row.trailingElement ?? chevron
        }
    }
    Component {
        id: chevron
        // Towards the end edge: mirrored in right to left.
        DrawnIcon {
            objectName: "settings-row-chevron"
            width: 18
            height: 18
            name: "chevron"
            color: AppTheme.outline
            rotation: L10n.rightToLeft ? 180 : 0
        }
    }
}
