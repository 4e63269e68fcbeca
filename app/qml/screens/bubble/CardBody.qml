import QtQuick
import Sorvani.App

// A contact card: the person's initial, name and user ID.
Column {
    id: cardBody
    required property MessageBubbleModel model
    required property var colors
    objectName: "bubble-card"
    width: 220
    spacing: 6
    // A Column places no x: the anchors hold its narrower lines to the start
    // edge, the right one when mirrored.
    Row {
        anchors.left: parent.left
        spacing: 10
        Rectangle {
            objectName: "card-avatar"
            width: 40
            height: 40
            radius: 20
            color: AppTheme.primary
            Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: (cardBody.model.details.cardName || "?").charAt(0).toUpperCase(); color: AppTheme.onPrimary; font.pixelSize: 18 * AppTheme.textScale }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            Text { objectName: "card-name"; width: 160; elide: Text.ElideRight; textFormat: Text.PlainText; text: cardBody.model.details.cardName; font.pixelSize: 14.5 * AppTheme.textScale; color: cardBody.colors.text }
            Text { objectName: "card-user"; width: 160; elide: Text.ElideRight; textFormat: Text.PlainText; text: cardBody.model.details.cardUser; font.pixelSize: 12 * AppTheme.textScale; color: cardBody.colors.secondaryText }
        }
    }
    Rectangle { width: parent.width; height: 1; color: Qt.rgba(cardBody.colors.text.r, cardBody.colors.text.g, cardBody.colors.text.b, 0.12) }
    Text { objectName: "card-label"; anchors.left: parent.left; textFormat: Text.PlainText; text: L10n.t("个人名片"); font.pixelSize: 11 * AppTheme.textScale; color: cardBody.colors.secondaryText }
}
