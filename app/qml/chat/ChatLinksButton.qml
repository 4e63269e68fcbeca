import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Sorvani.App

// The header button that lists the addresses sent in a conversation. The
// host reloads `links` (a ChatLinksListModel) on aboutToOpen and acts on
// the answer: an address opens it, "forward:" and "delete:" with the
// address forward it or ask to delete its messages.
Item {
    id: button
    objectName: "chat-links-button"
    property ChatLinksListModel links
    property alias menuOpen: menu.visible
    signal aboutToOpen()
    signal chosen(string value)

    implicitWidth: 32
    implicitHeight: 32

    function open() {
        aboutToOpen()
        menu.open()
    }
    function answer(value) {
        menu.close()
        chosen(value)
    }

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        // A hidden button lays out no colour glyph.
        text: visible ? "🔗" : ""
        color: AppTheme.onSurfaceVariant
        font.pixelSize: 18
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && !menu.visible
    ToolTip.text: L10n.t("网址")
    TapHandler { onTapped: button.open() }
    Accessible.role: Accessible.Button
    Accessible.name: L10n.t("网址")
    Accessible.onPressAction: button.open()

    Popup {
        id: menu
        objectName: "chat-links-menu"
        focus: true
        y: button.height
        width: Math.max(220, Math.min(380, 0.8 * (button.Window.width > 0 ? button.Window.width : 380)))
        padding: 0
        background: Rectangle {
            radius: 12
            color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "white"
            border.color: AppTheme.desktopBorder
        }
        contentItem: Column {
            Text {
                objectName: "chat-links-empty"
                visible: !button.links || button.links.count === 0
                width: menu.width
                height: 48
                leftPadding: 14
                verticalAlignment: Text.AlignVCenter
                text: button.links ? button.links.emptyText : ""
                textFormat: Text.PlainText
                font.pixelSize: 14 * AppTheme.textScale
                color: AppTheme.outline
            }
            Repeater {
                model: button.links
                delegate: Item {
                    id: entry
                    required property int index
                    required property string address
                    required property string name
                    required property var icon
                    required property string forwardValue
                    required property string deleteValue
                    objectName: "chat-link-" + index
                    width: menu.width
                    height: 56
                    Rectangle {
                        visible: entry.index > 0
                        width: parent.width
                        height: 1
                        color: AppTheme.outlineVariant
                    }
                    Rectangle {
                        anchors.fill: parent
                        color: itemHover.hovered ? AppTheme.desktopHover : "transparent"
                    }
                    HoverHandler { id: itemHover }
                    HoldArea {
                        anchors.fill: parent
                        holdMs: 3000
                        onTapped: button.answer(entry.address)
                        onHeld: button.answer(entry.deleteValue)
                    }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 14
                        anchors.rightMargin: 14
                        spacing: 10
                        SiteIcon { size: 14; address: entry.address; iconBytes: entry.icon }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                Layout.fillWidth: true
                                text: entry.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: 15 * AppTheme.textScale
                                color: AppTheme.onSurface
                            }
                            Text {
                                Layout.fillWidth: true
                                text: entry.address
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: 12 * AppTheme.textScale
                                color: AppTheme.outline
                            }
                        }
                        Item {
                            objectName: "chat-link-forward-" + entry.index
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 40
                            Text {
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: "↗"
                                color: AppTheme.primary
                                font.pixelSize: 20
                            }
                            ToolTip.visible: forwardArea.containsMouse
                            ToolTip.text: L10n.t("转发")
                            // Takes the click, so that the row under it does not open the link.
                            MouseArea {
                                id: forwardArea
                                anchors.fill: parent
                                hoverEnabled: true
                                onClicked: button.answer(entry.forwardValue)
                            }
                        }
                    }
                }
            }
        }
    }
}
