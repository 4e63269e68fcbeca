import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's page of a text or link favorite ("详情"): where it came from,
// the text to select and copy from, and under a link's text one "打开链接"
// for each link in it.
Rectangle {
    id: page
    objectName: "mobile-fav-text"
    required property FavoriteDetailModel model
    signal back()
    color: AppTheme.dark ? AppTheme.surface : "white"

    MobileAppBar { id: bar; width: parent.width; color: page.color; title: L10n.t("详情"); onBack: page.back() }
    Flickable {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: content
            x: 20
            y: 8
            width: page.width - 40
            Text {
                objectName: "fav-text-source"
                visible: text !== ""
                width: parent.width
                bottomPadding: 12
                textFormat: Text.PlainText
                text: page.model.source
                elide: Text.ElideRight
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.outline
            }
            TextEdit {
                objectName: "fav-text-body"
                width: parent.width
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                text: page.model.text
                font.pixelSize: 17 * AppTheme.textScale
                color: AppTheme.onSurface
                selectionColor: AppTheme.primary
                selectedTextColor: AppTheme.onPrimary
            }
            Repeater {
                model: page.model.kind === "link" ? page.model.links : []
                delegate: Item {
                    required property int index
                    width: content.width
                    height: link.height + 16
                    BigButton {
                        id: link
                        objectName: "fav-text-link-" + index
                        y: 16
                        width: parent.width
                        outlined: true
                        text: L10n.t("打开链接")
                        onClicked: page.model.openLink(index)
                    }
                }
            }
        }
    }
}
