import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's "裁剪头像": a black page with the crop room under a black bar
// whose "完成" crops what the square covers.
FocusScope {
    id: page
    objectName: "avatar-crop-page"
    required property AvatarCropModel model
    Keys.onEscapePressed: model.dismiss()

    Rectangle { anchors.fill: parent; color: "black"; MouseArea { anchors.fill: parent } }
    // Black, with white text: the bar of the other pages would not read here.
    Item {
        id: bar
        width: parent.width
        height: 56
        ToolButton {
            objectName: "mobile-back"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            background: Item {}
            contentItem: Text { textFormat: Text.PlainText; text: L10n.rightToLeft ? "›" : "‹"; font.pixelSize: 30; color: "white" }
            Accessible.name: L10n.t("返回")
            onClicked: page.model.dismiss()
        }
        Text {
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: page.model.title
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: "white"
        }
        ToolButton {
            id: done
            objectName: "avatar-crop-done"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            flat: true
            enabled: page.model.canFinish
            background: Item {}
            contentItem: Text {
                textFormat: Text.PlainText
                text: page.model.doneLabel
                font.pixelSize: 16
                color: done.enabled ? "white" : "#80FFFFFF"
            }
            onClicked: frame.finish()
        }
    }
    AvatarCropFrame {
        id: frame
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        model: page.model
    }
}
