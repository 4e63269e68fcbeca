import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's page that places a new call: the contacts that can be
// called, a search by name, "全选" over those shown, and the bar with the
// count and the start button.
Rectangle {
    id: page
    objectName: "mobile-new-call"
    required property NewCallPageModel model
    signal back()
    color: AppTheme.surface

    Connections {
        target: page.model
        function onCloseRequested() { page.back() }
    }

    MobileAppBar {
        id: bar
        width: parent.width
        title: page.model.title
        onBack: page.back()
        actions: ToolButton {
            objectName: "new-call-select-all"
            visible: page.model.selectAllLabel !== ""
            flat: true
            background: Rectangle { radius: 18; color: parent.down ? AppTheme.desktopHover : "transparent" }
            contentItem: Text {
                text: parent.text
                textFormat: Text.PlainText
                color: AppTheme.onSurface
                font.pixelSize: 15
                verticalAlignment: Text.AlignVCenter
            }
            text: page.model.selectAllLabel
            Accessible.name: text
            onClicked: page.model.toggleAll()
        }
    }
    SearchBox {
        id: search
        objectName: "new-call-search"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; margins: 12; topMargin: 4 }
        hint: L10n.t("搜索")
        onTextChanged: page.model.search = text
    }
    Rectangle {
        id: band
        anchors { left: parent.left; right: parent.right; top: search.bottom; topMargin: 8 }
        height: 8
        color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "#F2F3F5"
    }
    ListView {
        objectName: "new-call-rows"
        anchors { left: parent.left; right: parent.right; top: band.bottom; bottom: footer.top }
        clip: true
        model: page.model.rows
        onMovementStarted: forceActiveFocus()
        delegate: Rectangle {
            id: contactRow
            required property var modelData
            required property int index
            objectName: "new-call-row-" + index
            width: ListView.view.width
            height: 60
            color: pick.pressed ? AppTheme.surfaceContainerHigh : AppTheme.surface
            Accessible.role: Accessible.CheckBox
            Accessible.name: modelData.name
            Accessible.checked: modelData.checked
            Accessible.onToggleAction: page.model.toggle(modelData.sid)
            TapHandler { id: pick; onTapped: page.model.toggle(contactRow.modelData.sid) }
            Row {
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                spacing: 16
                ChatAvatar {
                    anchors.verticalCenter: parent.verticalCenter
                    avatarRadius: 20
                    seed: contactRow.modelData.avatar.seed ?? ""
                    label: contactRow.modelData.avatar.label ?? ""
                    picked: contactRow.modelData.avatar.picked ?? ""
                    picture: contactRow.modelData.avatar.picture
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: contactRow.width - 16 - 40 - 16 - 22 - 32
                    text: contactRow.modelData.name
                    textFormat: Text.PlainText
                    color: AppTheme.onSurface
                    font.pixelSize: 16
                    elide: Text.ElideRight
                }
            }
            RoundCheck {
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                selected: contactRow.modelData.checked
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 72 }
                height: 0.5
                color: AppTheme.outlineVariant
            }
        }
    }
    Text {
        objectName: "new-call-empty"
        visible: page.model.noContacts
        anchors.centerIn: parent
        width: parent.width - 64
        horizontalAlignment: Text.AlignHCenter
        text: L10n.t("还没有可以通话的联系人")
        textFormat: Text.PlainText
        color: AppTheme.outline
        font.pixelSize: 15
        wrapMode: Text.Wrap
    }
    Rectangle {
        id: footer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 64
        color: AppTheme.surface
        Rectangle { width: parent.width; height: 0.5; color: AppTheme.outlineVariant }
        Text {
            objectName: "new-call-count"
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            textFormat: Text.StyledText
            text: page.model.countPieces[0].replace(/&/g, "&amp;").replace(/</g, "&lt;") + "<b>" + page.model.count
                  + "</b>" + page.model.countPieces[1].replace(/&/g, "&amp;").replace(/</g, "&lt;")
            color: AppTheme.onSurface
            font.pixelSize: 15
        }
        Button {
            objectName: "new-call-start"
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            enabled: page.model.canStart
            text: page.model.startLabel
            Accessible.name: text
            onClicked: page.model.start()
            contentItem: Row {
                spacing: 6
                ThemeGlyph {
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.model.video ? "🎥" : "📞"
                    pixelSize: 16
                    color: parent.parent.enabled ? AppTheme.onPrimary : AppTheme.outline
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.model.startLabel
                    textFormat: Text.PlainText
                    color: parent.parent.enabled ? AppTheme.onPrimary : AppTheme.outline
                    font.pixelSize: 15
                }
            }
            background: Rectangle {
                implicitWidth: 120
                implicitHeight: 40
                radius: 20
                color: parent.enabled ? AppTheme.primary : AppTheme.surfaceContainerHigh
            }
        }
    }
}
