import QtQuick
import Sorvani.App

// The phone's actions of a held message: a floating bar beside the bubble,
// the quick reactions (mine marked) in a row above up to four actions a
// row, each with its drawn icon or its glyph. A touch anywhere else closes
// it with nothing and reaches nothing beneath.
FocusScope {
    id: actionBar
    required property MessageMenuModel model
    objectName: "message-action-bar"
    focus: true
    Keys.onEscapePressed: actionBar.model.dismiss()
    // It fades in; the window changing under it (a turn, the keyboard) closes it.
    opacity: model.shown
    onWidthChanged: model.windowChanged()
    onHeightChanged: model.windowChanged()
    readonly property var bar: model.barLayout(actionBar.width, actionBar.height)
    readonly property point at: actionBar.mapFromItem(null, bar.left, bar.top)
    readonly property color panelColor: AppTheme.dark ? AppTheme.surfaceContainerHigh : "white"
    readonly property color ink: AppTheme.dark ? AppTheme.onSurface : "#101010"
    readonly property color destructiveInk: AppTheme.dark ? AppTheme.error : "#FF0000"

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: actionBar.model.dismiss()
    }

    Column {
        id: panels
        x: actionBar.at.x
        y: actionBar.at.y
        width: actionBar.bar.width
        spacing: 13.2

        // Wider than the bar: drawn at its own width and scaled down to it.
        Item {
            visible: actionBar.model.reactions.length > 0
            width: parent.width
            height: 38.5 * scale
            readonly property real natural: Math.max(actionBar.bar.width, actionBar.bar.reactionWidth)
            readonly property real scale: actionBar.bar.width / natural
            Rectangle {
                objectName: "message-action-reactions"
                width: parent.natural
                height: 38.5
                radius: 19.25
                color: actionBar.panelColor
                transformOrigin: LayoutMirroring.enabled ? Item.TopRight : Item.TopLeft
                x: LayoutMirroring.enabled ? parent.width - width : 0
                scale: parent.scale
                Row {
                    id: reactions
                    anchors { left: parent.left; right: parent.right; leftMargin: 12.1; rightMargin: 12.1
                              verticalCenter: parent.verticalCenter }
                    // The cells spread with equal room between them.
                    spacing: actionBar.model.reactions.length > 1
                             ? (width - actionBar.model.reactions.length * 30.8) / (actionBar.model.reactions.length - 1) : 0
                    Repeater {
                        model: actionBar.model.reactions
                        delegate: Rectangle {
                            required property var modelData
                            objectName: "react-" + modelData.value
                            width: 30.8
                            height: 30.8
                            radius: 15.4
                            color: modelData.mine ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.16)
                                                  : "transparent"
                            Text {
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: modelData.value
                                // A word sticker in the cell: long words smaller.
                                font.pixelSize: modelData.word ? (modelData.value.length > 5 ? 8 : 11) : 20
                                font.weight: modelData.word ? Font.Black : Font.Normal
                                font.italic: modelData.word
                                color: modelData.word ? "#FF7A00" : actionBar.ink
                            }
                            MouseArea { anchors.fill: parent; onClicked: actionBar.model.react(modelData.value) }
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData.value
                            Accessible.onPressAction: actionBar.model.react(modelData.value)
                        }
                    }
                }
            }
        }

        Rectangle {
            objectName: "message-action-panel"
            width: parent.width
            height: actionBar.bar.actionsHeight
            radius: 22
            color: actionBar.panelColor
            border.width: AppTheme.dark ? 0 : 1
            border.color: Qt.rgba(0, 0, 0, 0.06)
            Grid {
                id: grid
                anchors { fill: parent; leftMargin: 2.75; rightMargin: 2.75; topMargin: 5.5; bottomMargin: 5.5 }
                columns: actionBar.bar.columns
                readonly property real cell: width / actionBar.bar.columns
                Repeater {
                    model: actionBar.model.entries
                    delegate: Item {
                        id: entry
                        required property var modelData
                        required property int index
                        objectName: "message-menu-entry-" + index
                        width: grid.cell
                        height: 49.5
                        Accessible.role: Accessible.MenuItem
                        Accessible.name: modelData.label
                        Accessible.onPressAction: actionBar.model.choose(index)
                        Rectangle {
                            anchors.fill: parent
                            radius: 13.2
                            color: press.pressed ? Qt.rgba(0.5, 0.5, 0.5, 0.15) : "transparent"
                        }
                        Column {
                            anchors.centerIn: parent
                            width: parent.width - 4
                            spacing: 7.7 - 4
                            // Drawn where the action has its picture, else its glyph.
                            Item {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 16.5
                                height: 16.5
                                DrawnIcon {
                                    id: picture
                                    objectName: drawn ? "action-icon-" + entry.modelData.id : ""
                                    anchors.fill: parent
                                    visible: drawn
                                    name: entry.modelData.id
                                    color: entry.modelData.destructive ? actionBar.destructiveInk : actionBar.ink
                                }
                                Text {
                                    objectName: "action-glyph-" + entry.modelData.id
                                    visible: !picture.drawn
                                    anchors.centerIn: parent
                                    textFormat: Text.PlainText
                                    text: entry.modelData.icon
                                    font.pixelSize: 17
                                    color: entry.modelData.destructive ? actionBar.destructiveInk : actionBar.ink
                                }
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                textFormat: Text.PlainText
                                text: entry.modelData.label
                                font.pixelSize: 11 * AppTheme.textScale
                                color: entry.modelData.destructive ? actionBar.destructiveInk : actionBar.ink
                            }
                        }
                        // A mouse area takes the press whole: the tap that
                        // closes the bar reaches nothing beneath it.
                        MouseArea { id: press; anchors.fill: parent; onClicked: actionBar.model.choose(entry.index) }
                    }
                }
            }
        }
    }
}
