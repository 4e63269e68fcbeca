import QtQuick
import Sorvani.App

// One proposal: title (with its end tag once it ended), the proposed
// announcement, who proposed it, its time, the approvals and rejections,
// then the vote area the page puts in.
Item {
    id: card
    required property var modelData
    property alias voteArea: voteSlot.data
    readonly property bool ended: modelData.endTag !== undefined
    implicitHeight: box.height + 12

    Rectangle {
        id: box
        x: 16
        width: card.width - 32
        height: lines.implicitHeight + 24
        radius: 10
        color: AppTheme.desktopField

        Column {
            id: lines
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 4
            Row {
                width: parent.width
                spacing: 8
                Text {
                    objectName: "proposal-title"
                    textFormat: Text.PlainText
                    width: parent.width - (tag.visible ? tag.width + parent.spacing : 0)
                    text: card.modelData.title
                    wrapMode: Text.Wrap
                    font.pixelSize: 14.5 * AppTheme.textScale
                    font.bold: true
                    color: AppTheme.onSurface
                }
                Rectangle {
                    id: tag
                    objectName: "proposal-end-tag"
                    visible: card.ended
                    readonly property color tint: card.modelData.executed ? AppTheme.primary : AppTheme.outline
                    width: tagText.implicitWidth + 12
                    height: tagText.implicitHeight + 4
                    radius: 4
                    color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)
                    Text {
                        id: tagText
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: card.modelData.endTag ?? ""
                        font.pixelSize: 11.5 * AppTheme.textScale
                        color: tag.tint
                    }
                }
            }
            Line {
                objectName: "proposal-announcement"
                visible: card.modelData.hasAnnouncement
                text: card.modelData.announcement
                color: AppTheme.onSurface
            }
            Line { objectName: "proposal-proposer"; text: card.modelData.proposer }
            Line {
                objectName: "proposal-time"
                text: card.ended ? card.modelData.ended : card.modelData.expires
            }
            Line {
                objectName: "proposal-count"
                visible: !card.ended
                text: card.modelData.count ?? ""
                color: AppTheme.primary
            }
            Line {
                objectName: "proposal-approvers"
                visible: card.modelData.approvers !== ""
                text: card.modelData.approvers
            }
            Repeater {
                model: card.modelData.rejects
                delegate: Line {
                    required property string modelData
                    text: modelData
                    color: AppTheme.error
                }
            }
            Item {
                id: voteSlot
                width: parent.width
                height: childrenRect.height
            }
        }
    }

    component Line: Text {
        textFormat: Text.PlainText
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        font.pixelSize: 13 * AppTheme.textScale
        color: AppTheme.onSurfaceVariant
    }
}
