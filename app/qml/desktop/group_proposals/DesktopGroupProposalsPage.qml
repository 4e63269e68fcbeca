import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// "管理提案": the approval rule, then one card per open proposal with the
// vote buttons for admins who have not voted yet.
PanePage {
    id: page
    objectName: "group-proposals-page"
    required property GroupProposalsModel model
    signal history()
    title: model.title
    canGoBack: true
    actions: TextButton {
        objectName: "group-proposals-history"
        text: page.model.historyTitle
        onClicked: page.history()
    }

    ProposalNote { objectName: "group-proposals-rule"; text: page.model.ruleHint }
    EmptyState {
        objectName: "group-proposals-empty"
        visible: page.model.proposals.length === 0
        width: parent.width
        height: visible ? implicitHeight : 0
        icon: "🗳"
        text: L10n.t("没有进行中的提案")
    }
    Repeater {
        model: page.model.proposals
        delegate: ProposalCard {
            id: card
            objectName: "proposal-" + modelData.id
            width: page.width
            voteArea: Item {
                width: parent ? parent.width : 0
                height: card.modelData.canVote || card.modelData.myVote !== "" ? 36 : 0
                Row {
                    visible: card.modelData.canVote
                    anchors.right: parent.right
                    spacing: 8
                    OutlinedButton {
                        objectName: "proposal-reject"
                        text: L10n.t("拒绝")
                        enabled: !card.modelData.voting
                        onClicked: page.model.reject(card.modelData.id)
                    }
                    ConfirmButton {
                        objectName: "proposal-approve"
                        text: L10n.t("同意")
                        enabled: !card.modelData.voting
                        onClicked: page.model.approve(card.modelData.id)
                    }
                }
                Text {
                    objectName: "proposal-my-vote"
                    visible: !card.modelData.canVote && card.modelData.myVote !== ""
                    textFormat: Text.PlainText
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.modelData.myVote
                    font.pixelSize: 13 * AppTheme.textScale
                    color: AppTheme.outline
                }
            }
        }
    }
    // The frame keeps 24 below the last card.
    Item { width: 1; height: 8 }
}
