import QtQuick
import Sorvani.App

// The unread count as a pill: "99+" from 100.
Rectangle {
    property int count
    height: 20
    width: Math.max(20, label.implicitWidth + 12)
    radius: 10
    color: AppTheme.primary
    Text {
        textFormat: Text.PlainText
        id: label
        anchors.centerIn: parent
        text: DesktopKit.badgeText(parent.count)
        font.pixelSize: 11.5 * AppTheme.textScale
        font.weight: Font.DemiBold
        color: AppTheme.onPrimary
    }
}
