import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's sheet of who is in the call and who was rung but has not
// joined: a spinner while this account's invitation still rings, else
// "重新邀请" while the call is active; adding members on top. At most 70 %
// of the screen high; its list scrolls.
MobileSheet {
    id: sheet
    objectName: "group-call-members"
    required property GroupCallScreen screen
    required property GroupCallMembers members
    readonly property color ink: AppTheme.dark ? "white" : "#111418"
    readonly property color grey: AppTheme.dark ? Qt.rgba(1, 1, 1, 0.55) : "#6B7280"
    readonly property color row: AppTheme.dark ? "#23272D" : "#F3F4F6"
    sideMargin: 16

    onDismissed: screen.closeMembers()
    Component.onCompleted: forceActiveFocus()

    Column {
        width: parent.width
        spacing: 8
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: sheet.members.header
            textFormat: Text.PlainText
            color: sheet.ink
            font.pixelSize: 17
            font.bold: true
        }
        ListView {
            id: list
            width: parent.width
            height: Math.min(contentHeight, sheet.height * 0.7 - 80)
            clip: true
            spacing: 8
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
                sourceComponent: modelData.kind === "caption" ? caption : modelData.kind === "add" ? addCard : person
                Component {
                    id: caption
                    Text {
                        leftPadding: 4
                        topPadding: 4
                        text: entry.modelData.text
                        textFormat: Text.PlainText
                        color: sheet.grey
                        font.pixelSize: 13
                    }
                }
                Component {
                    id: addCard
                    AbstractButton {
                        objectName: "group-call-members-add"
                        height: 60
                        Accessible.role: Accessible.Button
                        Accessible.name: L10n.t("添加成员")
                        onClicked: sheet.screen.addMembers()
                        background: Rectangle { radius: 14; color: sheet.row }
                        contentItem: Row {
                            leftPadding: 12
                            spacing: 12
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 40; height: 40; radius: 20
                                color: "#DDF4E4"
                                ThemeGlyph { anchors.centerIn: parent; text: "＋"; color: "#2FB457"; pixelSize: 22 }
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: L10n.t("添加成员")
                                textFormat: Text.PlainText
                                color: sheet.ink
                                font.pixelSize: 16
                            }
                        }
                    }
                }
                Component {
                    id: person
                    Rectangle {
                        height: 60
                        radius: 14
                        color: sheet.row
                        SidAvatar {
                            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                            avatarRadius: 20
                            seed: entry.modelData.sid
                            label: entry.modelData.name
                        }
                        Text {
                            anchors { left: parent.left; leftMargin: 64; right: trailing.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            text: entry.modelData.name
                            textFormat: Text.PlainText
                            color: sheet.ink
                            font.pixelSize: 16
                            elide: Text.ElideRight
                        }
                        Item {
                            id: trailing
                            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                            width: Math.max(spinner.visible ? spinner.width : 0, again.visible ? again.implicitWidth : 0)
                            height: 36
                            BusyIndicator {
                                id: spinner
                                objectName: "ringing-spinner"
                                anchors.centerIn: parent
                                visible: entry.modelData.state === "ringing"
                                running: visible
                                width: 24; height: 24
                                palette.dark: "#2FB457"
                                Accessible.name: L10n.t("正在响铃")
                            }
                            AbstractButton {
                                id: again
                                objectName: "ring-" + entry.modelData.sid
                                anchors.centerIn: parent
                                visible: entry.modelData.state === "ring"
                                implicitWidth: againText.implicitWidth + 16
                                implicitHeight: 36
                                Accessible.role: Accessible.Button
                                Accessible.name: againText.text
                                onClicked: sheet.screen.ringAgain(entry.modelData.sid)
                                contentItem: Text {
                                    id: againText
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    text: L10n.t("重新邀请")
                                    textFormat: Text.PlainText
                                    color: "#2FB457"
                                    font.pixelSize: 15
                                    font.weight: Font.DemiBold
                                }
                                background: Item {}
                            }
                        }
                    }
                }
            }
        }
    }
}
