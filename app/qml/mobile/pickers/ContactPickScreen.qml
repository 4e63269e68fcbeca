import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's page for ticking friends: search, "全选", the list, and the
// count with "完成" at the bottom.
FocusScope {
    id: screen
    required property ContactPickModel model
    objectName: "contact-pick"
    focus: true
    Keys.onEscapePressed: screen.model.back()

    Rectangle { anchors.fill: parent; color: AppTheme.surface }

    MobileAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: L10n.t("选择联系人")
        onBack: screen.model.back()
    }

    Rectangle {
        id: searchBox
        anchors { left: parent.left; right: parent.right; top: bar.bottom; margins: 12 }
        height: 40
        radius: 12
        color: AppTheme.dark ? AppTheme.surfaceContainerHighest : "#EFF0F2"
        Text {
            id: glass
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            textFormat: Text.PlainText
            text: "🔍"
            font.pixelSize: 14
            color: AppTheme.outline
        }
        TextField {
            objectName: "contact-pick-search"
            anchors { left: glass.right; leftMargin: 6; right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            placeholderText: L10n.t("搜索")
            placeholderTextColor: AppTheme.outline
            color: AppTheme.onSurface
            background: null
            font.pixelSize: 15
            text: screen.model.search
            onTextChanged: screen.model.search = text
        }
    }

    Item {
        id: allRow
        objectName: "contact-pick-all"
        anchors { left: parent.left; right: parent.right; top: searchBox.bottom; topMargin: 4 }
        height: 48
        RoundCheck {
            id: allCheck
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            selected: screen.model.allSelected
        }
        Text {
            anchors { left: allCheck.right; leftMargin: 12; verticalCenter: parent.verticalCenter }
            textFormat: Text.PlainText
            text: L10n.t("全选")
            font.pixelSize: 16
            color: AppTheme.onSurface
        }
        TapHandler { enabled: screen.model.canSelectAll; onTapped: screen.model.toggleAll() }
    }
    Rectangle {
        id: band
        anchors { left: parent.left; right: parent.right; top: allRow.bottom }
        height: 8
        color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "#F2F3F5"
    }

    ListView {
        id: list
        objectName: "contact-pick-list"
        anchors { left: parent.left; right: parent.right; top: band.bottom; bottom: footer.top }
        clip: true
        model: screen.model.rows
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            objectName: "contact-pick-" + modelData.sid
            width: list.width
            height: 60
            opacity: modelData.enabled || modelData.checked ? 1 : 0.45
            ChatAvatar {
                id: face
                objectName: "contact-pick-avatar"
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                avatarRadius: 20
                seed: row.modelData.avatar.seed || ""
                label: row.modelData.avatar.label || ""
                picked: row.modelData.avatar.picked || ""
                picture: row.modelData.avatar.picture || ""
            }
            Column {
                anchors { left: face.right; leftMargin: 12; right: check.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "contact-pick-name"
                    // Set, so that it mirrors: a name in Latin letters stands at the start too.
                    horizontalAlignment: Text.AlignLeft
                    width: parent.width
                    textFormat: Text.PlainText
                    text: row.modelData.name
                    elide: Text.ElideRight
                    font.pixelSize: 16
                    color: AppTheme.onSurface
                }
                Text {
                    objectName: "contact-pick-reason"
                    horizontalAlignment: Text.AlignLeft
                    visible: row.modelData.reason !== ""
                    width: parent.width
                    textFormat: Text.PlainText
                    text: row.modelData.reason
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: AppTheme.outline
                }
            }
            RoundCheck {
                id: check
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                selected: row.modelData.checked
            }
            Rectangle {
                visible: row.index > 0
                anchors { left: parent.left; leftMargin: 72; right: parent.right }
                height: 0.5
                color: AppTheme.outlineVariant
            }
            TapHandler { enabled: row.modelData.enabled; onTapped: screen.model.toggle(row.modelData.sid) }
        }
    }

    Rectangle {
        id: footer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 72
        color: AppTheme.surface
        Rectangle { width: parent.width; height: 0.5; color: AppTheme.outlineVariant }
        Column {
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            Text {
                objectName: "contact-pick-count"
                textFormat: Text.StyledText
                text: screen.model.countPieces[0] + "<b>" + screen.model.count + "</b>" + screen.model.countPieces[1]
                font.pixelSize: 15
                color: AppTheme.onSurface
            }
            Text {
                objectName: "contact-pick-limit"
                visible: screen.model.limitNotice !== ""
                textFormat: Text.PlainText
                text: screen.model.limitNotice
                font.pixelSize: 12
                color: AppTheme.error
            }
        }
        Button {
            id: doneButton
            objectName: "contact-pick-done"
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            enabled: screen.model.canFinish
            onClicked: screen.model.done()
            contentItem: Text {
                textFormat: Text.PlainText
                text: screen.model.doneLabel
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 15
                font.bold: true
                color: AppTheme.onPrimary
            }
            background: Rectangle { implicitWidth: 96; implicitHeight: 40; radius: 20; color: doneButton.enabled ? AppTheme.primary : AppTheme.disabled }
        }
    }
}
