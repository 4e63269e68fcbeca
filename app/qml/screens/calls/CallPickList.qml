import QtQuick
import QtQuick.Layouts
import Sorvani.App

// The people to pick for a running call in sections by letter, the ones
// already in it ticked and dimmed, and the letter index at the right edge
// that follows the list and scrubs through the sections when pressed or
// dragged: the desktop's dialog and the phone's page hold the same list.
Item {
    id: pickList
    required property CallMemberPickerModel model
    EmptyState {
        objectName: "call-picker-empty"
        visible: pickList.model.rows.length === 0
        anchors.centerIn: parent
        text: pickList.model.emptyText
    }
    ListView {
        id: list
        objectName: "call-picker-list"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: pickList.model.rows
        onContentYChanged: pickList.model.scrolled(contentY - originY)
        footer: Item { width: 1; height: 24 }
        delegate: Item {
            id: cell
            required property var modelData
            readonly property bool heading: modelData.kind === "header"
            readonly property bool ticked: modelData.joined || pickList.model.ticked.includes(modelData.sid)
            width: ListView.view.width
            height: heading ? 36 : 64
            objectName: heading ? "call-picker-header-" + modelData.letter : "call-picker-row-" + modelData.sid

            Text {
                visible: cell.heading
                anchors { left: parent.left; leftMargin: 16; bottom: parent.bottom; bottomMargin: 4 }
                text: cell.modelData.letter ?? ""
                textFormat: Text.PlainText
                font.pixelSize: 13 * AppTheme.textScale
                font.weight: Font.DemiBold
                color: AppTheme.outline
            }
            Rectangle {
                visible: !cell.heading
                anchors.fill: parent
                opacity: cell.modelData.joined ? 0.45 : 1
                color: rowHover.hovered && !cell.modelData.joined ? AppTheme.desktopHover : "transparent"
                Accessible.role: Accessible.CheckBox
                Accessible.name: cell.modelData.name ?? ""
                Accessible.checkable: true
                Accessible.checked: cell.ticked
                Accessible.onToggleAction: pickList.model.toggle(cell.modelData.sid)
                Accessible.onPressAction: pickList.model.toggle(cell.modelData.sid)
                HoverHandler { id: rowHover }
                TapHandler {
                    enabled: !cell.heading && !cell.modelData.joined
                    onTapped: pickList.model.toggle(cell.modelData.sid)
                }
                RowLayout {
                    anchors { fill: parent; leftMargin: 16; rightMargin: 30 }
                    spacing: 12
                    Rectangle {
                        objectName: "call-picker-check"
                        width: 22
                        height: 22
                        radius: 11
                        color: cell.ticked ? AppTheme.primary : "transparent"
                        border.width: 1.5
                        border.color: cell.ticked ? AppTheme.primary : AppTheme.outlineVariant
                        Text {
                            anchors.centerIn: parent
                            visible: cell.ticked
                            text: "✓"
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: AppTheme.onPrimary
                        }
                    }
                    SidAvatar { avatarRadius: 20; seed: cell.modelData.sid ?? ""; label: cell.modelData.name ?? "" }
                    Text {
                        objectName: "call-picker-name"
                        Layout.fillWidth: true
                        // Set, so that it mirrors: a name in Latin letters stands at the start too.
                        horizontalAlignment: Text.AlignLeft
                        text: cell.modelData.name ?? ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 16 * AppTheme.textScale
                        color: AppTheme.onSurface
                    }
                }
                Rectangle {
                    visible: !(cell.modelData.last ?? true)
                    anchors { left: parent.left; leftMargin: 102; right: parent.right; rightMargin: 30; bottom: parent.bottom }
                    height: 0.5
                    color: AppTheme.divider
                }
            }
        }
    }
    Item {
        id: letterIndex
        objectName: "call-picker-index"
        width: 22
        height: 18 * pickList.model.letters.length
        anchors { right: parent.right; rightMargin: 2; verticalCenter: parent.verticalCenter }
        Accessible.role: Accessible.ScrollBar
        Accessible.name: L10n.t("邀请加入通话")
        // The model picks the section; the list places its header at the top as
        // far as it can scroll (its own delegates know their exact places).
        function jumpAt(y) {
            const letterIndex = pickList.model.letterIndexAt(y)
            if (pickList.model.jump(letterIndex, Math.max(0, list.contentHeight - list.height)) < 0) return
            const letter = pickList.model.letters[letterIndex]
            const row = pickList.model.rows.findIndex(entry => entry.kind === "header" && entry.letter === letter)
            if (row >= 0) list.positionViewAtIndex(row, ListView.Beginning)
        }
        Column {
            Repeater {
                model: pickList.model.letters
                delegate: Item {
                    required property string modelData
                    width: 22
                    height: 18
                    Rectangle {
                        anchors.centerIn: parent
                        visible: pickList.model.currentLetter === parent.modelData
                        width: 16
                        height: 16
                        radius: 8
                        color: AppTheme.primary
                    }
                    Text {
                        anchors.centerIn: parent
                        text: parent.modelData
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        color: pickList.model.currentLetter === parent.modelData ? AppTheme.onPrimary
                                                                                : AppTheme.onSurfaceVariant
                    }
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            onPressed: (mouse) => letterIndex.jumpAt(mouse.y)
            onPositionChanged: (mouse) => { if (pressed) letterIndex.jumpAt(mouse.y) }
        }
    }
}
