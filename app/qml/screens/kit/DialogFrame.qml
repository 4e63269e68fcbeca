import QtQuick
import QtQuick.Layouts
import Sorvani.App

// The frame of every desktop dialog over a barrier: a click outside or
// Escape dismisses it. Title row (icon, title, trailing), body, actions.
// As a sheet (the phone's form) it rises from the bottom, window wide, with
// a drag handle. A focus scope: given the keys again (a menu under it
// closed), it hands them to the field that had them.
FocusScope {
    id: frame
    property string title
    property string icon
    // The name of a drawn icon (DrawnIcon) shown in place of the glyph.
    property string drawing
    property real maxWidth: 400
    // A dialog of a fixed height (0: as high as its content), its body filling what is left.
    property real fixedHeight: 0
    property bool asSheet: false
    // A sheet's title may be set larger and bold, as the phone's forms are.
    property real titleSize: 17
    property bool titleBold: false
    property alias leading: leadingSlot.data
    property alias trailing: trailingSlot.data
    property alias actions: actionRow.data
    default property alias body: bodySlot.data
    signal dismissed()

    focus: true
    Keys.onEscapePressed: frame.dismissed()

    Rectangle {
        objectName: "dialog-barrier"
        anchors.fill: parent
        color: "#66000000"
        // Takes the hover too, so that no tooltip of what lies under the dialog stays drawn.
        MouseArea { anchors.fill: parent; hoverEnabled: true; onClicked: frame.dismissed() }
    }

    Rectangle {
        id: surface
        objectName: "dialog-surface"
        readonly property real sunk: frame.asSheet ? 20 : 0  // hides the rounded bottom corners
        anchors.centerIn: frame.asSheet ? undefined : parent
        anchors.horizontalCenter: frame.asSheet ? parent.horizontalCenter : undefined
        anchors.bottom: frame.asSheet ? parent.bottom : undefined
        anchors.bottomMargin: -sunk
        width: frame.asSheet ? frame.width : Math.max(280, Math.min(frame.maxWidth, frame.width - 48))
        height: (frame.fixedHeight > 0 ? Math.min(frame.fixedHeight, frame.height - 48) : column.implicitHeight + 48) + sunk
        radius: frame.asSheet ? 20 : 12
        clip: frame.fixedHeight > 0
        color: AppTheme.desktopDialog
        MouseArea { anchors.fill: parent }
        Rectangle {
            objectName: "sheet-handle"
            visible: frame.asSheet
            y: 9
            anchors.horizontalCenter: parent.horizontalCenter
            width: 65
            height: 7
            radius: 3.5
            color: AppTheme.outlineVariant
        }

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 24
            anchors.bottomMargin: 24 + surface.sunk
            spacing: 0

            RowLayout {
                visible: frame.title !== "" || frame.icon !== "" || frame.drawing !== ""
                spacing: 10
                Layout.fillWidth: true
                Layout.bottomMargin: 12
                Item {
                    id: leadingSlot
                    visible: children.length > 0
                    implicitWidth: childrenRect.width
                    implicitHeight: childrenRect.height
                }
                DrawnIcon {
                    objectName: "dialog-icon"
                    visible: frame.drawing !== ""
                    implicitWidth: 20 * AppTheme.textScale
                    implicitHeight: 20 * AppTheme.textScale
                    name: frame.drawing
                    color: AppTheme.onSurface
                }
                Text {
                    textFormat: Text.PlainText
                    visible: frame.icon !== "" && frame.drawing === ""
                    text: frame.icon
                    font.pixelSize: 20 * AppTheme.textScale
                    color: AppTheme.onSurface
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "dialog-title"
                    visible: frame.title !== ""
                    text: frame.title
                    Layout.fillWidth: true
                    font.pixelSize: frame.titleSize * AppTheme.textScale
                    font.weight: frame.titleBold ? Font.Bold : Font.DemiBold
                    color: AppTheme.onSurface
                    wrapMode: Text.Wrap
                }
                Item { id: trailingSlot; implicitWidth: childrenRect.width; implicitHeight: childrenRect.height }
            }

            Item {
                id: bodySlot
                Layout.fillWidth: true
                Layout.fillHeight: frame.fixedHeight > 0
                implicitHeight: childrenRect.height
            }

            Flow {
                id: actionRow
                Layout.fillWidth: true
                Layout.topMargin: children.length > 0 ? 20 : 0
                layoutDirection: Qt.RightToLeft
                spacing: 8
            }
        }
    }
}
