import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's "分享联系人" page: the close button, the title with the count
// picked and "发送" in the bar, the search, then the own row ("你") and the
// friends under their initials, each with its round check mark.
Rectangle {
    id: page
    required property ShareContactsModel model
    objectName: "share-contacts-screen"
    color: AppTheme.settingsBackground
    // Over the pages, as a pushed page is.
    MouseArea { anchors.fill: parent }

    Rectangle {
        id: bar
        width: parent.width
        height: 56
        color: AppTheme.dark ? AppTheme.surface : "#F2F3F5"
        ToolButton {
            id: close
            objectName: "share-contacts-close"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            text: "✕"
            font.pixelSize: 18
            contentItem: Text { textFormat: Text.PlainText; text: close.text; font: close.font; color: AppTheme.onSurface; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
            background: Rectangle { radius: 18; color: close.down ? AppTheme.desktopHover : "transparent" }
            ToolTip.text: L10n.t("关闭")
            ToolTip.visible: hovered
            Accessible.name: L10n.t("关闭")
            onClicked: page.model.dismiss()
        }
        Column {
            anchors { left: close.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                text: page.model.title
                font.pixelSize: 17 * AppTheme.textScale
                font.bold: true
                color: AppTheme.onSurface
            }
            Text {
                objectName: "share-contacts-counter"
                textFormat: Text.PlainText
                text: page.model.counter
                font.pixelSize: 12 * AppTheme.textScale
                color: AppTheme.onSurfaceVariant
            }
        }
        Button {
            id: sendButton
            objectName: "share-contacts-send"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            implicitHeight: 36
            enabled: page.model.canSend
            text: L10n.t("发送")
            Accessible.name: text
            onClicked: page.model.send()
            contentItem: Text {
                textFormat: Text.PlainText
                text: sendButton.text
                leftPadding: 8
                rightPadding: 8
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 15 * AppTheme.textScale
                font.bold: true
                color: sendButton.enabled ? AppTheme.onPrimary : AppTheme.outline
            }
            background: Rectangle {
                radius: 18
                color: !sendButton.enabled ? AppTheme.outlineVariant
                       : sendButton.down ? Qt.darker(AppTheme.primary, 1.1) : AppTheme.primary
            }
        }
    }
    SearchBox {
        id: search
        objectName: "share-contacts-search"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; topMargin: 8 }
        hint: L10n.t("搜索")
        onTextChanged: page.model.search = text
    }
    ListView {
        objectName: "share-contacts-rows"
        anchors { left: parent.left; right: parent.right; top: search.bottom; bottom: parent.bottom }
        clip: true
        model: page.model.rows
        delegate: Loader {
            id: cell
            required property var modelData
            width: ListView.view.width
            sourceComponent: modelData.kind === "header" ? heading : person
            Component {
                id: heading
                SectionTitle { title: cell.modelData.title }
            }
            Component {
                id: person
                Rectangle {
                    readonly property bool pickable: cell.modelData.note === ""
                    objectName: "share-contact-" + (cell.modelData.kind === "me" ? "me" : cell.modelData.id)
                    implicitHeight: 64
                    color: tap.pressed && pickable ? AppTheme.desktopHover : "transparent"
                    opacity: pickable ? 1 : 0.5
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: cell.modelData.title
                    Accessible.checkable: pickable
                    Accessible.checked: cell.modelData.checked
                    Accessible.onPressAction: if (pickable) page.model.toggle(cell.modelData.id)
                    TapHandler { id: tap; enabled: parent.pickable; onTapped: page.model.toggle(cell.modelData.id) }
                    ChatAvatar {
                        id: avatar
                        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                        avatarRadius: 20
                        seed: cell.modelData.face.seed ?? ""
                        label: cell.modelData.face.label ?? ""
                        picked: cell.modelData.face.picked ?? ""
                        picture: cell.modelData.face.picture
                    }
                    Column {
                        anchors { left: avatar.right; leftMargin: 12; right: check.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                        Text {
                            width: parent.width
                            textFormat: Text.PlainText
                            text: cell.modelData.title
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: 16 * AppTheme.textScale
                            color: AppTheme.onSurface
                        }
                        Text {
                            visible: cell.modelData.note !== ""
                            width: parent.width
                            textFormat: Text.PlainText
                            text: cell.modelData.note
                            elide: Text.ElideRight
                            font.pixelSize: 12 * AppTheme.textScale
                            color: AppTheme.outline
                        }
                    }
                    RoundCheck {
                        id: check
                        visible: parent.pickable
                        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                        selected: cell.modelData.checked
                    }
                }
            }
        }
    }
}
