import QtQuick
import QtQuick.Layouts
import Sorvani.App

// A list row: leading element, title and trailing text, a second line with
// the subtitle and the unread badge; left click taps, right click opens the
// row's menu (menuEntries: label, icon, destructive) and reports the choice.
// Titles and subtitles are often peer text: shown as typed, never as markup.
Rectangle {
    id: row
    property alias leading: leadingSlot.data
    property alias trailing: trailingSlot.data  // e.g. buttons at the right end
    property alias titleExtras: titleExtrasSlot.data  // e.g. a tag right after the title
    property alias secondLineMark: secondLineMarkSlot.data  // at the end of the second line, without unread
    property bool hasSecondLineMark: false
    property bool hasTrailing: false
    // The trailing element on a line of its own under the text, at the right:
    // buttons beside the text would leave a narrow column little room for it.
    property bool trailingBelow: false
    property string title
    property string subtitle
    // A line between the title and the subtitle (a link's address); none when empty.
    property string detail
    property bool hasSubtitle: subtitle !== ""
    property color subtitleColor: AppTheme.outline
    // A glyph before the subtitle in its colour (a status icon); none when empty.
    property string subtitleIcon
    property color titleColor: AppTheme.onSurface
    property string trailingText
    property int unread: 0
    property bool selected: false
    property var menuEntries: []
    signal tapped()
    signal menuChosen(int index)

    implicitHeight: content.implicitHeight + 20
    Accessible.role: Accessible.ListItem
    Accessible.name: row.title
    Accessible.description: row.subtitle
    Accessible.selectable: true
    Accessible.selected: row.selected
    Accessible.onPressAction: row.tapped()
    color: {
        const look = Kit.rowLook(selected, hover.hovered)
        return look === Kit.Selected ? AppTheme.desktopSelectedRow
             : look === Kit.Hovered ? AppTheme.desktopHover : "transparent"
    }

    HoverHandler { id: hover }
    TapHandler { acceptedButtons: Qt.LeftButton; onTapped: row.tapped() }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => {
            const at = row.mapToItem(null, point.position.x, point.position.y)
            const menu = WindowUi.openMenu(at.x, at.y, row.menuEntries)
            if (menu) menu.chosen.connect(row.menuChosen)
        }
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 12
        Item { id: leadingSlot; implicitWidth: childrenRect.width; implicitHeight: childrenRect.height }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            // Widths by bindings, not a nested layout: Qt 6.4 leaves the items of
            // a nested layout as they are when only a size hint inside it
            // changes, so a title that grew in place stayed cut to its old width.
            Item {
                id: titleLine
                Layout.fillWidth: true
                implicitHeight: Math.max(titleText.implicitHeight, titleExtrasSlot.implicitHeight,
                                         trailingLabel.implicitHeight)
                readonly property real extrasRoom: titleExtrasSlot.visible ? titleExtrasSlot.implicitWidth + 8 : 0
                readonly property real trailingRoom: trailingLabel.visible ? trailingLabel.implicitWidth + 8 : 0
                Text {
                    id: titleText
                    objectName: "row-title"
                    anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                    // Whole pixels: a fractional width rounds down and elides short titles.
                    width: Math.max(0, Math.min(Math.ceil(implicitWidth),
                                                titleLine.width - titleLine.extrasRoom - titleLine.trailingRoom))
                    text: row.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 15.5 * AppTheme.textScale
                    color: row.titleColor
                }
                Row {
                    id: titleExtrasSlot
                    anchors { left: titleText.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
                    visible: children.length > 0
                    spacing: 6
                }
                Text {
                    id: trailingLabel
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    visible: row.trailingText !== ""
                    text: row.trailingText
                    font.pixelSize: 12 * AppTheme.textScale
                    color: row.unread > 0 ? AppTheme.primary : AppTheme.outline
                }
            }
            Text {
                objectName: "row-detail"
                visible: row.detail !== ""
                Layout.fillWidth: true
                // A long address must not widen the column: it is cut instead.
                Layout.preferredWidth: 0
                text: row.detail
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 12.5 * AppTheme.textScale
                color: AppTheme.outline
            }
            RowLayout {
                visible: Kit.rowHasSecondLine(row.hasSubtitle, row.unread, row.hasSecondLineMark)
                Layout.fillWidth: true
                spacing: 8
                Text {
                    objectName: "row-subtitle-icon"
                    visible: row.subtitleIcon !== ""
                    textFormat: Text.PlainText
                    text: row.subtitleIcon
                    font.pixelSize: 16 * AppTheme.textScale
                    color: row.subtitleColor
                }
                // The room the row leaves, never its own text's width: the
                // text is cut to the width, which would feed itself. The
                // layout sizes this holder, whose size the text never changes.
                Item {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    implicitHeight: subtitleLine.implicitHeight
                    EmojiLine {
                        id: subtitleLine
                        objectName: "row-subtitle"
                        width: parent.width
                        fullText: row.subtitle
                        font.pixelSize: 13.5 * AppTheme.textScale
                        color: row.subtitleColor
                    }
                }
                UnreadBadge { visible: row.unread > 0; count: row.unread }
                Item {
                    id: secondLineMarkSlot
                    visible: row.hasSecondLineMark && row.unread === 0
                    implicitWidth: childrenRect.width
                    implicitHeight: childrenRect.height
                }
            }
            Item {
                id: trailingBelowHolder
                visible: row.hasTrailing && row.trailingBelow
                Layout.alignment: Qt.AlignRight
                Layout.topMargin: 4
                implicitWidth: trailingSlot.implicitWidth
                implicitHeight: trailingSlot.implicitHeight
            }
        }
        Item {
            id: trailingSideHolder
            visible: row.hasTrailing && !row.trailingBelow
            implicitWidth: trailingSlot.implicitWidth
            implicitHeight: trailingSlot.implicitHeight
        }
        Item {
            id: trailingSlot
            parent: row.trailingBelow ? trailingBelowHolder : trailingSideHolder
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
