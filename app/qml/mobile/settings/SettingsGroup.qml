import QtQuick
import Sorvani.App

// A card of settings rows: rounded, on the card colour, a thin indented line
// between two shown rows (rows say so by `shown`, as their `visible` follows
// the card's). It hides itself while it shows no row.
Rectangle {
    id: card
    default property alias rows: column.data
    property int shownRows: 0
    visible: shownRows > 0
    implicitHeight: column.implicitHeight
    radius: 12
    color: AppTheme.settingsCard
    clip: true

    Column {
        id: column
        width: parent.width
        onChildrenChanged: card.relayout()
    }

    function relayout() {
        let shown = 0
        for (let i = 0; i < column.children.length; ++i) {
            const child = column.children[i]
            if (child.divided === undefined) continue
            child.divided = child.shown && shown > 0
            if (child.shown) ++shown
        }
        shownRows = shown
    }
}
