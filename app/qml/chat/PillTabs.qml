import QtQuick
import QtQuick.Layouts
import Sorvani.App

// A row of equal tabs on a track; tapping another tab reports its index.
Rectangle {
    id: tabs
    property var labels: []
    property int selected: 0
    signal changed(int index)

    implicitHeight: 44
    radius: 12
    color: AppTheme.dark ? AppTheme.surfaceContainerHighest : "#E3E4E8"

    RowLayout {
        anchors.fill: parent
        anchors.margins: 4
        spacing: 0
        Repeater {
            model: tabs.labels
            Rectangle {
                required property int index
                required property string modelData
                objectName: "pill-tab-" + index
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 36
                radius: 9
                color: index === tabs.selected ? (AppTheme.dark ? AppTheme.surface : "white") : "transparent"
                Text {
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: parent.modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 14 * AppTheme.textScale
                    font.weight: parent.index === tabs.selected ? Font.Bold : Font.Medium
                    color: AppTheme.onSurface
                }
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData
                Accessible.checkable: true
                Accessible.checked: index === tabs.selected
                Accessible.onPressAction: if (ChatKit.tabTapChanges(tabs.selected, index)) tabs.changed(index)
                TapHandler {
                    onTapped: if (ChatKit.tabTapChanges(tabs.selected, parent.index)) tabs.changed(parent.index)
                }
            }
        }
    }
}
