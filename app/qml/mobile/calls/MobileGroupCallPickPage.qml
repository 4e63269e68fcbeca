import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's page that chooses whom of a group to ring: the search with
// "全选" beside it, the members with their round checks, and at the bottom
// the count with the call button.
FocusScope {
    id: page
    required property GroupCallPickModel model
    objectName: "group-call-pick"
    focus: true

    Rectangle { anchors.fill: parent; color: AppTheme.surface }

    MobileAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: page.model.title
        centredTitle: true
        onBack: page.model.dismiss()
    }

    // "全选" beside the search it follows, where a long title leaves it room.
    SearchBox {
        id: search
        objectName: "group-call-pick-search"
        anchors { left: parent.left; right: all.visible ? all.left : parent.right; top: bar.bottom; topMargin: 8 }
        onTextChanged: page.model.search = text
    }
    TextButton {
        id: all
        objectName: "group-call-pick-all"
        visible: page.model.allLabel !== ""
        anchors { right: parent.right; rightMargin: 8; verticalCenter: search.verticalCenter; verticalCenterOffset: -4 }
        text: page.model.allLabel
        onClicked: page.model.toggleAll()
    }

    EmptyState {
        objectName: "group-call-pick-empty"
        visible: page.model.rows.length === 0
        anchors.centerIn: list
        text: page.model.emptyText
    }
    ListView {
        id: list
        objectName: "group-call-pick-list"
        anchors { left: parent.left; right: parent.right; top: search.bottom; bottom: footer.top }
        clip: true
        model: page.model.rows
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            objectName: "group-call-pick-" + modelData.sid
            width: list.width
            height: 60
            Accessible.role: Accessible.CheckBox
            Accessible.name: modelData.name
            Accessible.checkable: true
            Accessible.checked: modelData.chosen
            Accessible.onToggleAction: page.model.toggle(modelData.sid)
            SidAvatar {
                id: face
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                avatarRadius: 20
                seed: row.modelData.sid
                label: row.modelData.name
            }
            Text {
                anchors { left: face.right; leftMargin: 12; right: check.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                textFormat: Text.PlainText
                objectName: "group-call-pick-name"
                horizontalAlignment: Text.AlignLeft
                text: row.modelData.name
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 16 * AppTheme.textScale
                color: AppTheme.onSurface
            }
            RoundCheck {
                id: check
                objectName: "group-call-pick-check"
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                selected: row.modelData.chosen
            }
            Rectangle {
                visible: row.index > 0
                anchors { left: parent.left; leftMargin: 68; right: parent.right; top: parent.top }
                height: 0.5
                color: AppTheme.outlineVariant
            }
            TapHandler { onTapped: page.model.toggle(row.modelData.sid) }
        }
    }

    Rectangle {
        id: footer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 72
        color: AppTheme.surface
        Rectangle { width: parent.width; height: 0.5; color: AppTheme.outlineVariant }
        Text {
            objectName: "group-call-pick-count"
            anchors { left: parent.left; leftMargin: 16; right: callButton.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
            textFormat: Text.StyledText
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            text: page.escaped(page.model.countBefore) + "<b>" + page.model.count + "</b>" + page.escaped(page.model.countAfter)
            font.pixelSize: 15 * AppTheme.textScale
            color: AppTheme.onSurface
        }
        Button {
            id: callButton
            objectName: "group-call-pick-call"
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            enabled: page.model.count > 0
            onClicked: page.model.call()
            // The camera or receiver in the label's ink, not the colour font's.
            contentItem: Item {
                implicitWidth: callRow.implicitWidth
                implicitHeight: callRow.implicitHeight
                Row {
                    id: callRow
                    anchors.centerIn: parent
                    spacing: 6
                    InkGlyph {
                        objectName: "group-call-pick-call-glyph"
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.model.video ? "🎥" : "📞"
                        pixelSize: 16
                        color: AppTheme.onPrimary
                    }
                    Text {
                        objectName: "group-call-pick-call-label"
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: page.model.callLabel
                        font.pixelSize: 15 * AppTheme.textScale
                        font.bold: true
                        color: AppTheme.onPrimary
                    }
                }
            }
            background: Rectangle {
                implicitWidth: 120
                implicitHeight: 40
                radius: 20
                color: callButton.enabled ? AppTheme.primary : AppTheme.disabled
            }
        }
    }

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
}
