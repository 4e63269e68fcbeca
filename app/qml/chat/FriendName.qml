import QtQuick
import QtQuick.Layouts
import Sorvani.App

// A friend's name on one line, with the muted bell when muted.
RowLayout {
    property string name
    property bool muted: false
    property real pixelSize: 15
    property color color: AppTheme.onSurface

    spacing: 4
    Text {
        Layout.fillWidth: true
        Layout.maximumWidth: implicitWidth
        text: parent.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: parent.pixelSize * AppTheme.textScale
        color: parent.color
    }
    Text {
        visible: parent.muted
        text: "🔕"
        textFormat: Text.PlainText
        color: AppTheme.outline
        font.pixelSize: 15
    }
}
