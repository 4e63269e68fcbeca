import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's page that picks call records to delete: "全选" over the
// records, the records with their checks, and the bar with the count and
// the delete button.
Rectangle {
    id: page
    objectName: "mobile-call-select"
    required property CallsPaneListModel model
    signal back()
    color: AppTheme.surface

    Connections {
        target: page.model
        function onCloseRequested() { page.back() }
    }

    MobileAppBar {
        id: bar
        width: parent.width
        title: L10n.t("选择通话")
        onBack: page.back()
    }
    Rectangle {
        id: allRow
        objectName: "call-select-all"
        anchors { left: parent.left; right: parent.right; top: bar.bottom }
        height: 52
        color: AppTheme.surface
        enabled: !page.model.empty
        Accessible.role: Accessible.CheckBox
        Accessible.name: L10n.t("全选")
        Accessible.checked: page.model.allPicked
        Row {
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            spacing: 12
            RoundCheck { anchors.verticalCenter: parent.verticalCenter; selected: page.model.allPicked }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("全选")
                textFormat: Text.PlainText
                color: AppTheme.onSurface
                font.pixelSize: 16
            }
        }
        TapHandler { onTapped: page.model.togglePickAll() }
    }
    Rectangle {
        id: band
        anchors { left: parent.left; right: parent.right; top: allRow.bottom }
        height: 8
        color: AppTheme.dark ? AppTheme.surfaceContainerHigh : "#F2F3F5"
    }
    ListView {
        objectName: "call-select-rows"
        anchors { left: parent.left; right: parent.right; top: band.bottom; bottom: footer.top }
        clip: true
        model: page.model
        delegate: MobileCallLogRow {
            required property int index
            required property var model
            objectName: "call-select-row-" + index
            width: ListView.view.width
            record: model
            selecting: true
            onTapped: page.model.togglePick(index)
        }
    }
    Rectangle {
        id: footer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 64
        color: AppTheme.surface
        Rectangle { width: parent.width; height: 0.5; color: AppTheme.outlineVariant }
        Text {
            objectName: "call-select-count"
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            textFormat: Text.StyledText
            text: page.model.countPieces[0].replace(/&/g, "&amp;").replace(/</g, "&lt;") + "<b>" + page.model.pickedCount
                  + "</b>" + page.model.countPieces[1].replace(/&/g, "&amp;").replace(/</g, "&lt;")
            color: AppTheme.onSurface
            font.pixelSize: 15
        }
        Button {
            objectName: "call-select-delete"
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            enabled: page.model.pickedCount > 0
            text: page.model.deleteLabel
            Accessible.name: text
            onClicked: page.model.removePicked()
            contentItem: Text {
                text: parent.text
                textFormat: Text.PlainText
                color: parent.enabled ? AppTheme.onError : AppTheme.outline
                font.pixelSize: 15
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitWidth: 96
                implicitHeight: 40
                radius: 20
                color: parent.enabled ? AppTheme.error : AppTheme.surfaceContainerHigh
            }
        }
    }
}
