import QtQuick
import QtQuick.Layouts
import Sorvani.App

// One picker entry: avatar, label (peer text), the note under it, and a
// check box at the end when the row can be ticked.
Rectangle {
    id: row
    required property string itemId
    required property string label
    required property var avatar
    required property string note
    required property bool chosen
    required property bool pickable
    property bool checkable: true
    signal tapped()

    objectName: "pick-row-" + itemId
    width: ListView.view ? ListView.view.width : implicitWidth
    implicitHeight: 56
    color: hover.hovered && row.pickable ? AppTheme.desktopHover : "transparent"
    opacity: row.pickable || row.chosen ? 1 : 0.5
    Accessible.role: row.checkable ? Accessible.CheckBox : Accessible.Button
    Accessible.name: row.label
    Accessible.description: row.note
    Accessible.checkable: row.checkable
    Accessible.checked: row.chosen
    Accessible.onPressAction: if (row.pickable) row.tapped()

    HoverHandler { id: hover }
    TapHandler { enabled: row.pickable; onTapped: row.tapped() }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12
        ChatAvatar {
            avatarRadius: 18
            seed: row.avatar.seed
            label: row.avatar.label
            picked: row.avatar.picked
            picture: row.avatar.picture
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 14.5 * AppTheme.textScale
                color: AppTheme.onSurface
            }
            Text {
                objectName: "pick-note"
                visible: row.note !== ""
                Layout.fillWidth: true
                text: row.note
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 12 * AppTheme.textScale
                color: AppTheme.outline
            }
        }
        Rectangle {
            visible: row.checkable
            objectName: "pick-check"
            width: 20
            height: 20
            radius: 4
            color: row.chosen ? AppTheme.primary : "transparent"
            border.width: 1.5
            border.color: row.chosen ? AppTheme.primary : AppTheme.outlineVariant
            Text {
                anchors.centerIn: parent
                visible: row.chosen
                text: "✓"
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: AppTheme.onPrimary
            }
        }
    }
}
