import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// A received place over the window: header, map, name, address,
// coordinates and the buttons that open or copy it. Escape, the close
// button and a click outside close it.
FocusScope {
    id: dialog
    required property LocationDialogModel model
    objectName: "location-dialog"

    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: dialog.model.close()

    Rectangle {
        objectName: "dialog-barrier"
        anchors.fill: parent
        color: "#66000000"
        MouseArea { anchors.fill: parent; hoverEnabled: true; onClicked: dialog.model.close() }
    }

    Rectangle {
        objectName: "dialog-surface"
        anchors.centerIn: parent
        width: Math.min(640, dialog.width - 48)
        height: Math.min(column.implicitHeight, dialog.height - 48)
        radius: 14
        clip: true
        color: AppTheme.desktopPanel
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            width: parent.width

            RowLayout {
                width: parent.width
                height: 56
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    Layout.leftMargin: 20
                    text: dialog.model.title
                    elide: Text.ElideRight
                    font.pixelSize: 16 * AppTheme.textScale
                    font.weight: 600
                    color: AppTheme.onSurface
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "location-close"
                    Layout.rightMargin: 16
                    text: "✕"
                    font.pixelSize: 20
                    color: AppTheme.onSurfaceVariant
                    HoverHandler { id: closeHover }
                    TapHandler { onTapped: dialog.model.close() }
                    Accessible.role: Accessible.Button
                    Accessible.name: dialog.model.closeTooltip
                    Accessible.onPressAction: dialog.model.close()
                    ToolTip.visible: closeHover.hovered
                    ToolTip.text: dialog.model.closeTooltip
                }
            }

            LocationMap {
                objectName: "location-map"
                width: parent.width
                height: 380
                latitude: dialog.model.latitude
                longitude: dialog.model.longitude
                meters: dialog.model.mapSpanMeters
                interactive: true
                pin: true
                emptyColor: AppTheme.dark ? "#2A3338" : "#E8ECEF"
            }

            Column {
                x: 20
                width: parent.width - 40
                topPadding: 16
                bottomPadding: 20

                Text {
                    textFormat: Text.PlainText
                    objectName: "location-heading"
                    width: parent.width
                    text: dialog.model.heading
                    wrapMode: Text.Wrap
                    font.pixelSize: 16 * AppTheme.textScale
                    font.weight: 600
                    color: AppTheme.onSurface
                }
                Item { width: 1; height: 2; visible: address.visible }
                SelectableLine {
                    id: address
                    objectName: "location-address"
                    visible: dialog.model.address !== ""
                    text: dialog.model.address
                    font.pixelSize: 13 * AppTheme.textScale
                }
                Item { width: 1; height: 2 }
                SelectableLine {
                    objectName: "location-coordinates"
                    text: dialog.model.coordinates
                    font.pixelSize: 12 * AppTheme.textScale
                }
                Item { width: 1; height: 16 }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: dialog.model.openers
                        delegate: PlaceButton {
                            required property string modelData
                            required property int index
                            objectName: "location-opener-" + index
                            icon: "🗺"
                            label: modelData
                            tonal: true
                            onClicked: dialog.model.openWith(index)
                        }
                    }
                    PlaceButton {
                        objectName: "location-copy"
                        icon: "📋"
                        label: dialog.model.copyLabel
                        onClicked: dialog.model.copy()
                    }
                }
            }
        }
    }

    component SelectableLine: TextEdit {
        width: parent.width
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        color: AppTheme.outline
        selectionColor: AppTheme.primary
        selectedTextColor: AppTheme.onPrimary
    }

    // Filled in the tonal colours, or outlined: a 16 px icon and a label.
    component PlaceButton: Rectangle {
        id: button
        property string icon
        property string label
        property bool tonal: false
        signal clicked()
        width: row.implicitWidth + 32
        height: 36
        radius: 18
        color: tonal ? AppTheme.desktopChipSelected : (hover.hovered ? AppTheme.desktopHover : "transparent")
        border.width: tonal ? 0 : 1
        border.color: AppTheme.outlineVariant
        opacity: tonal && hover.hovered ? 0.9 : 1
        HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: button.clicked() }
        Accessible.role: Accessible.Button
        Accessible.name: button.label
        Accessible.onPressAction: button.clicked()
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: button.icon
                font.pixelSize: 16
                color: button.tonal ? AppTheme.desktopChipSelectedText : AppTheme.primary
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                font.pixelSize: 14 * AppTheme.textScale
                font.weight: Font.Medium
                color: button.tonal ? AppTheme.desktopChipSelectedText : AppTheme.primary
            }
        }
    }
}
