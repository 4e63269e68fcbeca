import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// "发送位置" as one page, in the desktop's dialog or filling the phone's
// window: the app bar (or the search field), the bar that says why there is
// no position, the map with the pin at its centre taking 42 % of the page's
// height (25 % while searching), and the list of what can be sent.
Item {
    id: page
    required property LocationPickerDialogModel model
    // The app bar's way out: a cross in the dialog, a back arrow on the phone.
    property string closeGlyph: "✕"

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
                text: page.closeGlyph
                tooltip: page.model.closeTooltip
                onClicked: page.model.close()
            }
            Text {
                textFormat: Text.PlainText
                objectName: "picker-title"
                visible: !page.model.searching
                Layout.fillWidth: true
                text: page.model.title
                elide: Text.ElideRight
                font.pixelSize: 16 * AppTheme.textScale
                font.weight: 600
                color: AppTheme.onSurface
            }
            TextField {
                id: searchField
                objectName: "picker-search"
                visible: page.model.searching
                Layout.fillWidth: true
                placeholderText: page.model.searchHint
                placeholderTextColor: AppTheme.outline
                color: AppTheme.onSurface
                font.pixelSize: 15 * AppTheme.textScale
                background: null
                onTextEdited: page.model.setQuery(text)
                onVisibleChanged: {
                    text = ""
                    if (visible) forceActiveFocus()
                }
            }
            Glyph {
                objectName: "picker-search-toggle"
                Layout.rightMargin: 12
                text: page.model.searching ? "✕" : "🔍"
                tooltip: page.model.searchTooltip
                onClicked: page.model.toggleSearch()
            }
        }

        Rectangle {
            objectName: "picker-bar"
            visible: page.model.barShown
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(44, barText.implicitHeight + 16)
            color: page.model.barIsFailure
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
                    text: page.model.barMessage
                    wrapMode: Text.Wrap
                    font.pixelSize: 13 * AppTheme.textScale
                    color: page.model.barIsFailure ? AppTheme.error : AppTheme.desktopChipSelectedText
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "picker-bar-button"
                    text: page.model.barButton
                    font.pixelSize: 14 * AppTheme.textScale
                    font.weight: Font.Medium
                    color: AppTheme.primary
                    padding: 8
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    TapHandler { onTapped: page.model.runBarAction() }
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: page.model.runBarAction()
                }
            }
        }

        Item {
            objectName: "picker-map-area"
            Layout.fillWidth: true
            Layout.preferredHeight: page.height * (page.model.searching ? 0.25 : 0.42)

            LocationMap {
                id: map
                objectName: "picker-map"
                anchors.fill: parent
                // Read once, when the map opens; later only the controller moves it.
                latitude: page.model.mapLatitude
                longitude: page.model.mapLongitude
                meters: page.model.mapMeters
                interactive: true
                pin: false
                controller: page.model.mapController
                hasUser: page.model.hasUser
                userLatitude: page.model.userLatitude
                userLongitude: page.model.userLongitude
                userAccuracy: page.model.userAccuracy
                emptyColor: AppTheme.dark ? "#2A3338" : "#E8ECEF"
                onIdle: (latitude, longitude) => page.model.mapIdle(latitude, longitude)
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
                tooltip: page.model.locateTooltip
                onPressed: page.model.locate()
            }
        }

        ListView {
            id: mainList
            objectName: "picker-list"
            visible: !page.model.searching
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: page.model.nearby
            header: Column {
                width: mainList.width
                Rectangle {
                    objectName: "picker-first-row"
                    width: parent.width
                    height: 64
                    color: firstHover.hovered && page.model.firstRowEnabled ? AppTheme.desktopHover : "transparent"
                    opacity: page.model.firstRowLocating || page.model.firstRowEnabled ? 1 : 0.5
                    HoverHandler { id: firstHover; cursorShape: page.model.firstRowEnabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
                    TapHandler { onTapped: page.model.sendFirstRow() }
                    Accessible.role: Accessible.Button
                    Accessible.name: page.model.firstRowTitle
                    Accessible.onPressAction: page.model.sendFirstRow()
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 16
                        BusyIndicator {
                            visible: page.model.firstRowLocating
                            running: visible
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            Layout.leftMargin: 8
                            Layout.rightMargin: 8
                        }
                        Rectangle {
                            visible: !page.model.firstRowLocating
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 40
                            radius: 20
                            color: AppTheme.primary
                            Text {
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: page.model.firstRowCurrent ? "◎" : "📍"
                                font.pixelSize: 20
                                color: AppTheme.onPrimary
                            }
                        }
                        PlaceLines {
                            Layout.fillWidth: true
                            title: page.model.firstRowTitle
                            subtitle: page.model.firstRowSubtitle
                        }
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "picker-nearby-title"
                    visible: page.model.nearbyTitleShown
                    leftPadding: 16
                    topPadding: 12
                    bottomPadding: 4
                    text: page.model.nearbyTitle
                    font.pixelSize: 13 * AppTheme.textScale
                    font.weight: Font.Medium
                    color: AppTheme.primary
                }
                BusyIndicator {
                    visible: page.model.nearbyLoading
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
                onClicked: page.model.sendNearby(index)
            }
        }

        Item {
            visible: page.model.searching
            Layout.fillWidth: true
            Layout.fillHeight: true
            Text {
                textFormat: Text.PlainText
                objectName: "picker-no-results"
                anchors.centerIn: parent
                visible: page.model.resultsShown && page.model.results.length === 0
                text: page.model.noResultsText
                font.pixelSize: 14 * AppTheme.textScale
                color: AppTheme.outline
            }
            ListView {
                id: searchList
                objectName: "picker-results"
                anchors.fill: parent
                clip: true
                model: page.model.results
                delegate: PlaceRow {
                    required property var modelData
                    required property int index
                    objectName: "picker-result-" + index
                    width: searchList.width
                    title: modelData.title
                    subtitle: modelData.subtitle
                    onClicked: page.model.sendResult(index)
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
