import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's "用过的网址": one row per address, its site icon and the
// address without its scheme, scrolling sideways when long; a tap picks it.
MobileSheet {
    id: sheet
    required property LinkUrlPickModel model
    objectName: "link-urls-sheet"
    onDismissed: model.dismiss()

    Column {
        width: parent.width
        spacing: 0
        Text {
            objectName: "link-urls-title"
            textFormat: Text.PlainText
            text: sheet.model.title
            font.pixelSize: 20 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
        Item { width: 1; height: 8 }
        ListView {
            width: parent.width
            // At most 70 % of the window with the title.
            height: Math.min(contentHeight, sheet.height * 0.7 - 80)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: sheet.model.rows
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                objectName: "link-url-row-" + index
                width: ListView.view.width
                height: 56
                Accessible.role: Accessible.Button
                Accessible.name: modelData.bare
                Accessible.onPressAction: sheet.model.pick(index)
                Item {
                    id: square
                    width: 36
                    height: 36
                    anchors.verticalCenter: parent.verticalCenter
                    SiteIcon {
                        objectName: "link-url-site-icon"
                        anchors.centerIn: parent
                        size: 18
                        address: row.modelData.url
                        iconBytes: sheet.model.sites[row.modelData.url].icon
                    }
                }
                Flickable {
                    anchors { left: square.right; leftMargin: 16; right: parent.right; top: parent.top; bottom: parent.bottom }
                    contentWidth: bare.implicitWidth
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    Text {
                        id: bare
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        textFormat: Text.PlainText
                        text: row.modelData.bare
                        font.pixelSize: 15 * AppTheme.textScale
                        color: AppTheme.onSurface
                    }
                    TapHandler { onTapped: sheet.model.pick(row.index) }
                }
                Rectangle {
                    anchors { left: parent.left; leftMargin: 72 - 24; right: parent.right; rightMargin: 20 - 24; bottom: parent.bottom }
                    visible: row.index + 1 < row.ListView.view.count
                    height: 1
                    color: AppTheme.outlineVariant
                }
            }
        }
    }
}
