import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// Who is in the call and who was rung but has not joined: a spinner while
// this account's invitation still rings, else "重新邀请" while the call is
// active; adding members from the top. Closes with its button, Escape or a
// click beside it.
Item {
    id: sheet
    objectName: "group-call-members"
    required property GroupCallScreen screen
    required property GroupCallMembers members
    readonly property color ink: AppTheme.dark ? "white" : "#111418"
    readonly property color grey: AppTheme.dark ? Qt.rgba(1, 1, 1, 0.55) : "#6B7280"

    Keys.onEscapePressed: screen.closeMembers()
    Component.onCompleted: forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.45)
        MouseArea { anchors.fill: parent; onClicked: sheet.screen.closeMembers() }
    }
    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Math.min(400, sheet.width - 48)
        height: Math.min(sheet.height * 0.7, header.height + list.contentHeight + 24)
        radius: 12
        color: AppTheme.dark ? "#16191D" : "white"
        MouseArea { anchors.fill: parent }

        Item {
            id: header
            anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 20; rightMargin: 8 }
            height: 52
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: sheet.members.header
                textFormat: Text.PlainText
                color: sheet.ink
                font.pixelSize: 16
                font.bold: true
            }
            ChatIconButton {
                objectName: "group-call-members-close"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                text: "✕"
                font.pixelSize: 20
                glyphColor: sheet.ink
                tip: L10n.t("关闭")
                onClicked: sheet.screen.closeMembers()
            }
        }
        ListView {
            id: list
            anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; bottomMargin: 12 }
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: (sheet.members.canAdd ? [{ kind: "add" }] : [])
                   .concat(sheet.members.joined.length > 0 ? [{ kind: "caption", text: L10n.t("已加入") }] : [])
                   .concat(sheet.members.joined.map(row => ({ kind: "joined", sid: row.sid, name: row.name, state: "" })))
                   .concat(sheet.members.invited.length > 0 ? [{ kind: "caption", text: L10n.t("未加入") }] : [])
                   .concat(sheet.members.invited.map(row => ({ kind: "invited", sid: row.sid, name: row.name, state: row.state })))
            delegate: Loader {
                id: entry
                required property var modelData
                width: ListView.view.width
                sourceComponent: modelData.kind === "caption" ? caption : modelData.kind === "add" ? addRow : person
                Component {
                    id: caption
                    Text {
                        leftPadding: 20
                        topPadding: 10
                        bottomPadding: 4
                        text: entry.modelData.text
                        textFormat: Text.PlainText
                        color: sheet.grey
                        font.pixelSize: 12
                    }
                }
                Component {
                    id: addRow
                    ItemDelegate {
                        objectName: "group-call-members-add"
                        height: 48
                        Accessible.name: L10n.t("添加成员")
                        onClicked: sheet.screen.addMembers()
                        contentItem: Row {
                            leftPadding: 8
                            spacing: 12
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 32; height: 32; radius: 16
                                color: "#DDF4E4"
                                ThemeGlyph { anchors.centerIn: parent; text: "＋"; color: "#2FB457"; pixelSize: 22 }
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: L10n.t("添加成员")
                                textFormat: Text.PlainText
                                color: sheet.ink
                                font.pixelSize: 14
                            }
                        }
                        background: Rectangle { color: parent.hovered ? AppTheme.desktopHover : "transparent" }
                    }
                }
                Component {
                    id: person
                    Item {
                        height: 48
                        SidAvatar {
                            anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
                            avatarRadius: 16
                            seed: entry.modelData.sid
                            label: entry.modelData.name
                        }
                        Text {
                            anchors { left: parent.left; leftMargin: 64; right: trailing.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            text: entry.modelData.name
                            textFormat: Text.PlainText
                            color: sheet.ink
                            font.pixelSize: 14
                            elide: Text.ElideRight
                        }
                        Item {
                            id: trailing
                            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                            width: Math.max(spinner.visible ? spinner.width : 0, again.visible ? again.implicitWidth : 0)
                            height: 32
                            BusyIndicator {
                                id: spinner
                                objectName: "ringing-spinner"
                                anchors.centerIn: parent
                                visible: entry.modelData.state === "ringing"
                                running: visible
                                width: 22; height: 22
                                palette.dark: "#2FB457"
                                Accessible.name: L10n.t("正在响铃")
                            }
                            TextButton {
                                id: again
                                objectName: "ring-" + entry.modelData.sid
                                anchors.centerIn: parent
                                visible: entry.modelData.state === "ring"
                                text: L10n.t("重新邀请")
                                onClicked: sheet.screen.ringAgain(entry.modelData.sid)
                            }
                        }
                    }
                }
            }
        }
    }
}
