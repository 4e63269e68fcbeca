import QtQuick
import QtQuick.Layouts
import Sorvani.App

// The frame of every desktop dialog over a barrier: a click outside or
// Escape dismisses it. Title row (icon, title, trailing), body, actions.
Item {
    id: frame
    property string title
    property string icon
    property real maxWidth: 400
    // A dialog of a fixed height (0: as high as its content), its body filling what is left.
    property real fixedHeight: 0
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
        MouseArea { anchors.fill: parent; onClicked: frame.dismissed() }
    }

    Rectangle {
        id: surface
        objectName: "dialog-surface"
        anchors.centerIn: parent
        width: Math.max(280, Math.min(frame.maxWidth, frame.width - 48))
        height: frame.fixedHeight > 0 ? Math.min(frame.fixedHeight, frame.height - 48) : column.implicitHeight + 48
        radius: 12
        clip: frame.fixedHeight > 0
        color: AppTheme.desktopDialog
        MouseArea { anchors.fill: parent }

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 24
            spacing: 0

            RowLayout {
                visible: frame.title !== "" || frame.icon !== ""
                spacing: 10
                Layout.fillWidth: true
                Layout.bottomMargin: 12
                Item {
                    id: leadingSlot
                    visible: children.length > 0
                    implicitWidth: childrenRect.width
                    implicitHeight: childrenRect.height
                }
                Text {
                    textFormat: Text.PlainText
                    visible: frame.icon !== ""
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
                    font.pixelSize: 17 * AppTheme.textScale
                    font.weight: Font.DemiBold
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
