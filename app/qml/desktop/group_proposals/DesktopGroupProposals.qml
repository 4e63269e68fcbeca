import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The group's proposals in its side panel, with the history pushed onto
// the panel's own stack. closed() is the proposals page's back.
Item {
    id: panel
    objectName: "group-proposals"
    required property GroupProposalsModel model
    signal closed()

    StackView {
        id: stack
        objectName: "group-proposals-stack"
        anchors.fill: parent
        initialItem: DesktopGroupProposalsPage {
            model: panel.model
            onBack: panel.closed()
            // At once: the panel is narrow and a slide would only flicker.
            onHistory: stack.push(historyComponent, {}, StackView.Immediate)
        }
    }

    Component {
        id: historyComponent
        DesktopProposalHistory {
            model: panel.model
            onBack: stack.pop(StackView.Immediate)
        }
    }
}
