import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The current account's card at the top of the contacts tab: its avatar,
// username and note ("添加备注" without one; a tap asks for "账号备注"), the
// "二维码" pill and a chevron; a tap elsewhere opens the account's page.
Rectangle {
    id: card
    required property AccountInfoModel model
    objectName: "account-card"
    implicitHeight: 88
    radius: 16
    color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "white"
    Accessible.role: Accessible.Button
    Accessible.name: card.model.username
    Accessible.onPressAction: card.model.openInfo()
    // Mouse areas, not tap handlers: the note's and the pill's taps must not
    // reach the card below them as well.
    MouseArea { anchors.fill: parent; onClicked: card.model.openInfo() }

    ChatAvatar {
        id: face
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        avatarRadius: 28
        seed: card.model.avatar.seed ?? ""
        label: card.model.avatar.label ?? ""
        picked: card.model.avatar.picked ?? ""
        picture: card.model.avatar.picture
    }
    Column {
        anchors { left: face.right; leftMargin: 14; right: qr.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
        spacing: 2
        Text {
            objectName: "account-card-name"
            width: parent.width
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            text: card.model.username
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 22 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
        Text {
            objectName: "account-card-note"
            width: Math.min(implicitWidth, parent.width)
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            text: card.model.cardNote
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 15 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: card.model.editCardNote()
            MouseArea { anchors.fill: parent; onClicked: card.model.editCardNote() }
        }
    }
    Rectangle {
        id: qr
        objectName: "account-card-qr"
        anchors { right: chevron.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
        width: qrLabel.implicitWidth + 24
        height: 32
        radius: 16
        color: AppTheme.dark ? AppTheme.surfaceContainerHighest : "#F2F3F5"
        Accessible.role: Accessible.Button
        Accessible.name: L10n.t("我的二维码")
        Accessible.onPressAction: card.model.openQr()
        ToolTip.text: L10n.t("我的二维码")
        ToolTip.visible: qrArea.containsMouse
        MouseArea { id: qrArea; anchors.fill: parent; hoverEnabled: true; onClicked: card.model.openQr() }
        Row {
            id: qrLabel
            anchors.centerIn: parent
            spacing: 4
            ThemeGlyph {
                objectName: "account-card-qr-icon"
                anchors.verticalCenter: parent.verticalCenter
                text: "▦"
                pixelSize: 16
                color: AppTheme.onSurface
            }
            Text {
                objectName: "account-card-qr-label"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: L10n.t("二维码")
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.onSurface
            }
        }
    }
    Text {
        id: chevron
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        textFormat: Text.PlainText
        text: L10n.rightToLeft ? "‹" : "›"
        font.pixelSize: 22
        color: AppTheme.outline
    }
}
