import QtQuick
import Sorvani.App

// The grey line above the proposal cards.
Text {
    textFormat: Text.PlainText
    width: parent ? parent.width - 36 : 0
    x: 18
    bottomPadding: 8
    wrapMode: Text.Wrap
    font.pixelSize: 12.5 * AppTheme.textScale
    color: AppTheme.onSurfaceVariant
}
