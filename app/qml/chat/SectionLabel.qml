import QtQuick
import Sorvani.App

// A section heading in the primary colour.
Text {
    leftPadding: 4
    topPadding: 20
    rightPadding: 4
    bottomPadding: 8
    textFormat: Text.PlainText
    color: AppTheme.primary
    font.pixelSize: 14 * AppTheme.textScale
    font.weight: Font.Medium
}
