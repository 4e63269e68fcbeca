import QtQuick
import Sorvani.App

// The background of a message row: fades to the primary colour at 12 %
// while the jumper highlights the row.
Rectangle {
    property bool highlighted: false
    color: highlighted ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12) : "transparent"
    Behavior on color { ColorAnimation { duration: 300 } }
}
