import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// A place on the phone: the map with its pin (and the user's position once
// known) and two round buttons that bring the map back to the place or to
// the user, then the name, the address and the coordinates with
// "在地图中打开" and "分享". The sheet of map applications rises from the bottom.
FocusScope {
    id: page
    required property LocationPageModel model
    objectName: "mobile-location"

    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: page.model.sheetShown ? page.model.closeSheet() : page.model.close()

    Rectangle {
        anchors.fill: parent
        color: AppTheme.surface
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: (wheel) => wheel.accepted = true }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        MobileAppBar {
            Layout.fillWidth: true
            title: page.model.title
            onBack: page.model.close()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            LocationMap {
                objectName: "location-page-map"
                anchors.fill: parent
                latitude: page.model.latitude
                longitude: page.model.longitude
                meters: page.model.mapSpanMeters
                interactive: true
                pin: true
                controller: page.model.mapController
                hasUser: page.model.hasMe
                userLatitude: page.model.meLatitude
                userLongitude: page.model.meLongitude
                userAccuracy: page.model.meAccuracy
                emptyColor: AppTheme.dark ? "#2A3338" : "#E8ECEF"
            }
            Column {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 12
                spacing: 8
                MapRoundButton {
                    objectName: "location-page-place"
                    icon: "📍"
                    tooltip: page.model.placeTooltip
                    onPressed: page.model.showPlace()
                }
                MapRoundButton {
                    objectName: "location-page-me"
                    visible: page.model.hasMe
                    icon: "◎"
                    tooltip: page.model.meTooltip
                    onPressed: page.model.showMe()
                }
            }
        }

        Column {
            Layout.fillWidth: true
            leftPadding: 16
            rightPadding: 16
            topPadding: 12
            bottomPadding: 12
            spacing: 4

            Text {
                objectName: "location-page-name"
                visible: text !== ""
                width: parent.width - 32
                textFormat: Text.PlainText
                text: page.model.name
                wrapMode: Text.Wrap
                font.pixelSize: 18 * AppTheme.textScale
                font.weight: Font.DemiBold
                color: AppTheme.onSurface
            }
            Text {
                objectName: "location-page-address"
                visible: text !== ""
                width: parent.width - 32
                textFormat: Text.PlainText
                text: page.model.address
                wrapMode: Text.Wrap
                font.pixelSize: 15 * AppTheme.textScale
                color: AppTheme.onSurface
            }
            Text {
                objectName: "location-page-details"
                width: parent.width - 32
                textFormat: Text.PlainText
                text: page.model.details
                wrapMode: Text.Wrap
                font.pixelSize: 12 * AppTheme.textScale
                color: AppTheme.outline
            }
            Item { width: 1; height: 8 }
            RowLayout {
                width: parent.width - 32
                spacing: 12
                PageButton {
                    objectName: "location-page-open"
                    Layout.fillWidth: true
                    filled: true
                    icon: "🗺"
                    label: page.model.openLabel
                    onClicked: page.model.openSheet()
                }
                PageButton {
                    objectName: "location-page-share"
                    icon: "↗"
                    label: page.model.shareLabel
                    onClicked: page.model.share()
                }
            }
        }
    }

    // The sheet of map applications over a dimmed page; a tap outside closes it.
    Rectangle {
        objectName: "location-page-sheet-barrier"
        anchors.fill: parent
        visible: page.model.sheetShown
        color: "#66000000"
        MouseArea { anchors.fill: parent; onClicked: page.model.closeSheet() }
    }
    Rectangle {
        objectName: "location-page-sheet"
        visible: page.model.sheetShown
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: sheetColumn.implicitHeight + 24
        radius: 16
        color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "white"
        MouseArea { anchors.fill: parent }
        Column {
            id: sheetColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            topPadding: 8
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 4
                radius: 2
                color: AppTheme.outlineVariant
            }
            Item { width: 1; height: 8 }
            Repeater {
                model: page.model.sheetRows
                delegate: Rectangle {
                    id: sheetRow
                    required property string modelData
                    required property int index
                    readonly property bool copyRow: index === page.model.sheetRows.length - 1
                    objectName: "location-page-sheet-" + index
                    width: sheetColumn.width
                    height: 56
                    color: rowArea.pressed ? AppTheme.desktopHover : "transparent"
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData
                    Accessible.onPressAction: page.model.chooseSheetRow(index)
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: parent.left
                        anchors.leftMargin: 20
                        spacing: 16
                        Text {
                            textFormat: Text.PlainText
                            text: sheetRow.copyRow ? "📋" : "🗺"
                            font.pixelSize: 20
                            color: AppTheme.onSurfaceVariant
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: sheetRow.modelData
                            font.pixelSize: 16 * AppTheme.textScale
                            color: AppTheme.onSurface
                        }
                    }
                    MouseArea { id: rowArea; anchors.fill: parent; onClicked: page.model.chooseSheetRow(sheetRow.index) }
                }
            }
        }
    }

    // Filled in the primary colour, or outlined: an icon and a label.
    component PageButton: Rectangle {
        id: button
        property string icon
        property string label
        property bool filled: false
        signal clicked()
        implicitWidth: buttonRow.implicitWidth + 40
        height: 48
        radius: 24
        color: filled ? (area.pressed ? Qt.darker(AppTheme.primary, 1.1) : AppTheme.primary)
                      : (area.pressed ? AppTheme.desktopHover : "transparent")
        border.width: filled ? 0 : 1
        border.color: AppTheme.outlineVariant
        Accessible.role: Accessible.Button
        Accessible.name: button.label
        Accessible.onPressAction: button.clicked()
        Row {
            id: buttonRow
            anchors.centerIn: parent
            spacing: 8
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: button.icon
                font.pixelSize: 18
                color: button.filled ? AppTheme.onPrimary : AppTheme.primary
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                font.pixelSize: 15 * AppTheme.textScale
                font.weight: Font.Medium
                color: button.filled ? AppTheme.onPrimary : AppTheme.primary
            }
        }
        MouseArea { id: area; anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: button.clicked() }
    }
}
