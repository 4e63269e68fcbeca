import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A check box in the theme's colours: the Basic style draws its own box
// light in the dark theme too.
CheckBox {
    palette.base: AppTheme.desktopField
    palette.light: AppTheme.desktopHover
    palette.mid: AppTheme.outline
    palette.text: AppTheme.onSurface
    palette.windowText: AppTheme.onSurface
    palette.highlight: AppTheme.primary
}
