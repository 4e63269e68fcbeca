import QtQuick
import Sorvani.App

// A row of the phone's backup pages: the avatar, the title on one line, the
// subtitle under it and the mark at its end (a radio, a check, a chevron).
Rectangle {
    id: row
    // Its avatar: the caller sets seed, label, picked and picture.
    readonly property alias face: face
    property string title: ""
    property string subtitle: ""
    property alias mark: markSlot.data
    // Clear inside a card, which gives the colour and the rounded corners.
    property color restColor: "transparent"
    signal tapped()
    implicitHeight: 64
    color: tap.pressed ? AppTheme.surfaceContainerHigh : restColor
    Accessible.role: Accessible.Button
    Accessible.name: row.title
    Accessible.description: row.subtitle
    Accessible.onPressAction: row.tapped()
    TapHandler { id: tap; onTapped: row.tapped() }

    ChatAvatar {
        id: face
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        avatarRadius: 20
    }
    Column {
        anchors { left: face.right; leftMargin: 14; right: markSlot.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
        spacing: 2
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: row.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 16 * AppTheme.textScale
            color: AppTheme.onSurface
        }
        Text {
            visible: row.subtitle !== ""
            width: parent.width
            textFormat: Text.PlainText
            text: row.subtitle
            elide: Text.ElideRight
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.outline
        }
    }
    Item {
        id: markSlot
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        width: childrenRect.width
        height: childrenRect.height
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 70 }
        height: 0.5
        color: AppTheme.outlineVariant
    }
}
