import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// "发送位置" in a 480 x 680 dialog: the app bar (or the search field), the
// bar that says why there is no position, the map with the pin at its
// centre, and the list of what can be sent. Escape, the close button and a
// click outside close it without a place.
FocusScope {
    id: dialog
    required property LocationPickerDialogModel model
    objectName: "location-picker"

    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: dialog.model.close()

    Rectangle {
        objectName: "dialog-barrier"
        anchors.fill: parent
        color: "#66000000"
        MouseArea { anchors.fill: parent; onClicked: dialog.model.close() }
    }

    Rectangle {
        id: surface
        objectName: "dialog-surface"
        anchors.centerIn: parent
        width: Math.min(480, dialog.width - 64)
        height: Math.min(680, dialog.height - 64)
        radius: 14
        clip: true
        color: AppTheme.desktopPanel
        MouseArea { anchors.fill: parent }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                spacing: 8
                Glyph {
                    objectName: "picker-close"
                    Layout.leftMargin: 12
                    text: "✕"
                    tooltip: dialog.model.closeTooltip
                    onClicked: dialog.model.close()
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "picker-title"
                    visible: !dialog.model.searching
                    Layout.fillWidth: true
                    text: dialog.model.title
                    elide: Text.ElideRight
                    font.pixelSize: 16 * AppTheme.textScale
                    font.weight: 600
                    color: AppTheme.onSurface
                }
                TextField {
                    id: searchField
                    objectName: "picker-search"
                    visible: dialog.model.searching
                    Layout.fillWidth: true
                    placeholderText: dialog.model.searchHint
                    placeholderTextColor: AppTheme.outline
                    color: AppTheme.onSurface
                    font.pixelSize: 15 * AppTheme.textScale
                    background: null
                    onTextEdited: dialog.model.setQuery(text)
                    onVisibleChanged: {
                        text = ""
                        if (visible) forceActiveFocus()
                    }
                }
                Glyph {
                    objectName: "picker-search-toggle"
                    Layout.rightMargin: 12
                    text: dialog.model.searching ? "✕" : "🔍"
                    tooltip: dialog.model.searchTooltip
                    onClicked: dialog.model.toggleSearch()
                }
            }

            Rectangle {
                objectName: "picker-bar"
                visible: dialog.model.barShown
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(44, barText.implicitHeight + 16)
                color: dialog.model.barIsFailure
                       ? Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.14)
                       : AppTheme.desktopChipSelected
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 8
                    spacing: 8
                    Text {
                        id: barText
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: dialog.model.barMessage
                        wrapMode: Text.Wrap
                        font.pixelSize: 13 * AppTheme.textScale
                        color: dialog.model.barIsFailure ? AppTheme.error : AppTheme.desktopChipSelectedText
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "picker-bar-button"
                        text: dialog.model.barButton
                        font.pixelSize: 14 * AppTheme.textScale
                        font.weight: Font.Medium
                        color: AppTheme.primary
                        padding: 8
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                        TapHandler { onTapped: dialog.model.runBarAction() }
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.onPressAction: dialog.model.runBarAction()
                    }
                }
            }

            Item {
                objectName: "picker-map-area"
                Layout.fillWidth: true
                Layout.preferredHeight: surface.height * (dialog.model.searching ? 0.25 : 0.42)

                LocationMap {
                    id: map
                    objectName: "picker-map"
                    anchors.fill: parent
                    // Read once, when the map opens; later only the controller moves it.
                    latitude: dialog.model.mapLatitude
                    longitude: dialog.model.mapLongitude
                    meters: dialog.model.mapMeters
                    interactive: true
                    pin: false
                    controller: dialog.model.mapController
                    hasUser: dialog.model.hasUser
                    userLatitude: dialog.model.userLatitude
                    userLongitude: dialog.model.userLongitude
                    userAccuracy: dialog.model.userAccuracy
                    emptyColor: AppTheme.dark ? "#2A3338" : "#E8ECEF"
                    onIdle: (latitude, longitude) => dialog.model.mapIdle(latitude, longitude)
                }
                // Its tip marks the centre; touches go through to the map.
                MapPin {
                    width: 40
                    height: 40
                    x: (parent.width - width) / 2
                    y: parent.height / 2 - height
                    enabled: false
                }
                MapRoundButton {
                    objectName: "picker-locate"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 12
                    icon: "◎"
                    tooltip: dialog.model.locateTooltip
                    onPressed: dialog.model.locate()
                }
            }

            ListView {
                id: mainList
                objectName: "picker-list"
                visible: !dialog.model.searching
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: dialog.model.nearby
                header: Column {
                    width: mainList.width
                    Rectangle {
                        objectName: "picker-first-row"
                        width: parent.width
                        height: 64
                        color: firstHover.hovered && dialog.model.firstRowEnabled ? AppTheme.desktopHover : "transparent"
                        opacity: dialog.model.firstRowLocating || dialog.model.firstRowEnabled ? 1 : 0.5
                        HoverHandler { id: firstHover; cursorShape: dialog.model.firstRowEnabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
                        TapHandler { onTapped: dialog.model.sendFirstRow() }
                        Accessible.role: Accessible.Button
                        Accessible.name: dialog.model.firstRowTitle
                        Accessible.onPressAction: dialog.model.sendFirstRow()
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.rightMargin: 16
                            spacing: 16
                            BusyIndicator {
                                visible: dialog.model.firstRowLocating
                                running: visible
                                Layout.preferredWidth: 24
                                Layout.preferredHeight: 24
                                Layout.leftMargin: 8
                                Layout.rightMargin: 8
                            }
                            Rectangle {
                                visible: !dialog.model.firstRowLocating
                                Layout.preferredWidth: 40
                                Layout.preferredHeight: 40
                                radius: 20
                                color: AppTheme.primary
                                Text {
                                    anchors.centerIn: parent
                                    textFormat: Text.PlainText
                                    text: dialog.model.firstRowCurrent ? "◎" : "📍"
                                    font.pixelSize: 20
                                    color: AppTheme.onPrimary
                                }
                            }
                            PlaceLines {
                                Layout.fillWidth: true
                                title: dialog.model.firstRowTitle
                                subtitle: dialog.model.firstRowSubtitle
                            }
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "picker-nearby-title"
                        visible: dialog.model.nearbyTitleShown
                        leftPadding: 16
                        topPadding: 12
                        bottomPadding: 4
                        text: dialog.model.nearbyTitle
                        font.pixelSize: 13 * AppTheme.textScale
                        font.weight: Font.Medium
                        color: AppTheme.primary
                    }
                    BusyIndicator {
                        visible: dialog.model.nearbyLoading
                        running: visible
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 32
                        height: 32
                    }
                }
                delegate: PlaceRow {
                    required property var modelData
                    required property int index
                    objectName: "picker-nearby-" + index
                    width: mainList.width
                    title: modelData.title
                    subtitle: modelData.subtitle
                    onClicked: dialog.model.sendNearby(index)
                }
            }

            Item {
                visible: dialog.model.searching
                Layout.fillWidth: true
                Layout.fillHeight: true
                Text {
                    textFormat: Text.PlainText
                    objectName: "picker-no-results"
                    anchors.centerIn: parent
                    visible: dialog.model.resultsShown && dialog.model.results.length === 0
                    text: dialog.model.noResultsText
                    font.pixelSize: 14 * AppTheme.textScale
                    color: AppTheme.outline
                }
                ListView {
                    id: searchList
                    objectName: "picker-results"
                    anchors.fill: parent
                    clip: true
                    model: dialog.model.results
                    delegate: PlaceRow {
                        required property var modelData
                        required property int index
                        objectName: "picker-result-" + index
                        width: searchList.width
                        title: modelData.title
                        subtitle: modelData.subtitle
                        onClicked: dialog.model.sendResult(index)
                    }
                }
            }
        }
    }

    component Glyph: Text {
        id: glyph
        property string tooltip
        signal clicked()
        textFormat: Text.PlainText
        font.pixelSize: 20
        color: AppTheme.onSurfaceVariant
        HoverHandler { id: glyphHover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: glyph.clicked() }
        Accessible.role: Accessible.Button
        Accessible.name: glyph.tooltip
        Accessible.onPressAction: glyph.clicked()
        ToolTip.visible: glyphHover.hovered
        ToolTip.text: glyph.tooltip
    }

    component PlaceLines: Column {
        property string title
        property string subtitle
        spacing: 2
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: parent.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 15 * AppTheme.textScale
            color: AppTheme.onSurface
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            visible: text !== ""
            text: parent.subtitle
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.outline
        }
    }

    // A muted circle with a pin, the place's name and its address.
    component PlaceRow: Rectangle {
        id: row
        property string title
        property string subtitle
        signal clicked()
        height: 60
        color: rowHover.hovered ? AppTheme.desktopHover : "transparent"
        HoverHandler { id: rowHover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: row.clicked() }
        Accessible.role: Accessible.Button
        Accessible.name: row.title
        Accessible.onPressAction: row.clicked()
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 16
            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 20
                color: AppTheme.surfaceContainerHigh
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: "📍"
                    font.pixelSize: 18
                    color: AppTheme.onSurfaceVariant
                }
            }
            PlaceLines {
                Layout.fillWidth: true
                title: row.title
                subtitle: row.subtitle
            }
        }
    }
}
