import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The group's side panel: its info page, with the pages it opens pushed
// onto the panel's own stack. closed() is the panel's close button;
// proposalsOpened() its "管理提案", for the host to show them.
Item {
    id: panel
    objectName: "group-info"
    required property GroupInfoModel model
    signal closed()
    signal proposalsOpened()

    StackView {
        id: stack
        objectName: "group-info-stack"
        anchors.fill: parent
        initialItem: DesktopGroupInfoPage {
            model: panel.model
            onClose: panel.closed()
            onProposals: panel.proposalsOpened()
            // At once: the panel is narrow and a slide would only flicker.
            onInvite: stack.push(inviteComponent, {}, StackView.Immediate)
        }
    }

    Component {
        id: inviteComponent
        DesktopGroupInvite {
            id: invite
            model: panel.model.newInvite(invite)
            onBack: stack.pop(StackView.Immediate)
        }
    }
}
