import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A settings page of switches, laid out like the choice pages: its title and
// one rounded row per switch, with the subtitle under the title when given.
Rectangle {
    id: pane
    objectName: "settings-switch-pane"
    required property SwitchPaneListModel model
    color: AppTheme.desktopPanel

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 52
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: content
            y: 28
            width: Math.min(560, pane.width - 48)
            x: (pane.width - width) / 2
            spacing: 8
            Text {
                objectName: "settings-pane-title"
                textFormat: Text.PlainText
                width: parent.width
                text: pane.model.title
                elide: Text.ElideRight
                font.pixelSize: 22 * AppTheme.textScale
                font.bold: true
                color: AppTheme.onSurface
            }
            Item { width: 1; height: 8 }
            Repeater {
                model: pane.model
                delegate: Rectangle {
                    id: row
                    required property string key
                    required property string title
                    required property string subtitle
                    required property bool on
                    objectName: key
                    width: content.width
                    implicitHeight: texts.implicitHeight + 28
                    radius: 10
                    color: hover.hovered ? AppTheme.desktopHover : AppTheme.desktopField
                    HoverHandler { id: hover }
                    TapHandler { onTapped: pane.model.toggle(row.key, !row.on) }
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: row.title
                    Accessible.description: row.subtitle
                    Accessible.checkable: true
                    Accessible.checked: row.on
                    Accessible.onPressAction: pane.model.toggle(row.key, !row.on)
                    Column {
                        id: texts
                        anchors { left: parent.left; leftMargin: 16; right: toggle.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                        spacing: 3
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: row.title
                            wrapMode: Text.Wrap
                            font.pixelSize: 15 * AppTheme.textScale
                            color: AppTheme.onSurface
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            visible: row.subtitle !== ""
                            text: row.subtitle
                            wrapMode: Text.Wrap
                            font.pixelSize: 13 * AppTheme.textScale
                            color: AppTheme.outline
                        }
                    }
                    Switch {
                        id: toggle
                        objectName: row.key + "-switch"
                        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                        checked: row.on
                        onToggled: pane.model.toggle(row.key, checked)
                        indicator: Rectangle {
                            implicitWidth: 40
                            implicitHeight: 22
                            x: toggle.leftPadding
                            y: (toggle.height - height) / 2
                            radius: 11
                            color: toggle.checked ? AppTheme.primary : AppTheme.outlineVariant
                            Rectangle {
                                x: toggle.checked ? parent.width - width - 2 : 2
                                y: 2
                                width: 18
                                height: 18
                                radius: 9
                                color: toggle.checked ? AppTheme.onPrimary : AppTheme.surface
                            }
                        }
                    }
                }
            }
        }
    }
}
