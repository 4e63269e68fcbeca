import QtQuick
import Sorvani.App

// The unread count as a pill: "99+" from 100 unless written in full.
Rectangle {
    property int count
    property bool capped: true
    height: 20
    width: Math.max(20, label.implicitWidth + 12)
    radius: 10
    color: AppTheme.primary
    Text {
        textFormat: Text.PlainText
        id: label
        anchors.centerIn: parent
        text: parent.capped ? Kit.badgeText(parent.count) : String(parent.count)
        font.pixelSize: 11.5 * AppTheme.textScale
        font.weight: Font.DemiBold
        color: AppTheme.onPrimary
    }
}
