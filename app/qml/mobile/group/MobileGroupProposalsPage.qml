import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's "管理提案" of one group, and with `history` its "历史记录":
// the rule (or the history's note), then a card per proposal; admins who
// have not voted yet vote on an open one.
Rectangle {
    id: page
    objectName: history ? "mobile-proposal-history" : "mobile-group-proposals"
    required property ScreenPages screenPages
    required property HomeModel home
    required property string gid
    property bool history: false
    signal back()
    property GroupProposalsModel model: screenPages.newGroupProposals(gid, page, page)
    readonly property var cards: model ? (history ? model.history : model.proposals) : []
    color: AppTheme.settingsBackground

    MobileAppBar {
        id: bar
        width: parent.width
        title: page.model ? (page.history ? page.model.historyTitle : page.model.title) : ""
        onBack: page.back()
        actions: [
            ToolButton {
                id: historyButton
                objectName: "group-proposals-history"
                visible: !page.history && page.model !== null
                flat: true
                text: page.model ? page.model.historyTitle : ""
                font.pixelSize: 14 * AppTheme.textScale
                contentItem: Text { textFormat: Text.PlainText; text: historyButton.text; font: historyButton.font; color: AppTheme.primary; verticalAlignment: Text.AlignVCenter }
                background: Rectangle { radius: 18; color: historyButton.down ? AppTheme.desktopHover : "transparent" }
                onClicked: page.home.open(["group-history", page.gid])
            }
        ]
    }

    Flickable {
        visible: page.model !== null
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: content
            width: page.width
            topPadding: 8
            ProposalNote {
                objectName: page.history ? "group-proposal-history-note" : "group-proposals-rule"
                text: page.model ? (page.history ? page.model.historyNote : page.model.ruleHint) : ""
            }
            EmptyState {
                objectName: "group-proposals-empty"
                visible: page.cards.length === 0
                width: parent.width
                height: visible ? 240 : 0
                icon: page.history ? "🗂" : "🗳"
                text: page.history ? L10n.t("还没有历史记录") : L10n.t("没有进行中的提案")
            }
            Repeater {
                model: page.cards
                delegate: ProposalCard {
                    id: card
                    objectName: (page.history ? "proposal-record-" : "proposal-") + modelData.id
                    width: page.width
                    voteArea: Item {
                        visible: !page.history
                        width: parent ? parent.width : 0
                        height: visible && (card.modelData.canVote || card.modelData.myVote !== "") ? 44 : 0
                        Row {
                            visible: card.modelData.canVote === true
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 10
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
                            visible: card.modelData.canVote !== true && (card.modelData.myVote ?? "") !== ""
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: card.modelData.myVote ?? ""
                            font.pixelSize: 13 * AppTheme.textScale
                            color: AppTheme.outline
                        }
                    }
                }
            }
        }
    }
}
