import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// "历史记录": the proposals that ended, newest first, as this device kept
// them.
PanePage {
    id: page
    objectName: "group-proposal-history"
    required property GroupProposalsModel model
    title: model.historyTitle
    canGoBack: true

    ProposalNote { objectName: "group-proposal-history-note"; text: page.model.historyNote }
    EmptyState {
        objectName: "group-proposal-history-empty"
        visible: page.model.history.length === 0
        width: parent.width
        height: visible ? implicitHeight : 0
        icon: "🗂"
        text: L10n.t("还没有历史记录")
    }
    Repeater {
        model: page.model.history
        delegate: ProposalCard {
            objectName: "proposal-record-" + modelData.id
            width: page.width
        }
    }
    // The frame keeps 24 below the last card.
    Item { width: 1; height: 8 }
}
