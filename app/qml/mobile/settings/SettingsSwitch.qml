import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The switch at the end of a settings row.
Switch {
    id: toggle
    padding: 0
    indicator: Rectangle {
        implicitWidth: 44
        implicitHeight: 26
        x: toggle.leftPadding
        y: (toggle.height - height) / 2
        radius: 13
        color: toggle.checked ? AppTheme.primary : AppTheme.outlineVariant
        Rectangle {
            x: toggle.checked ? parent.width - width - 3 : 3
            y: 3
            width: 20
            height: 20
            radius: 10
            color: toggle.checked ? AppTheme.onPrimary : AppTheme.surface
        }
    }
}
