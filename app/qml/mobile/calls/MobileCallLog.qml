import QtQuick
import Sorvani.App

// The phone's call log: the records of the current account, newest first;
// a record slides aside to be deleted at once. Without records, a hint.
Item {
    id: log
    objectName: "mobile-call-log"
    required property CallsPaneListModel model

    ListView {
        objectName: "call-log-rows"
        anchors.fill: parent
        clip: true
        model: log.model
        delegate: SwipeActionRow {
            id: entry
            required property int index
            required property var model
            objectName: "call-log-row-" + index
            width: ListView.view.width
            height: 72
            onDestructiveTapped: log.model.remove(index)
            MobileCallLogRow {
                width: parent.width
                record: entry.model
                onTapped: log.model.open(entry.index)
                onCallBack: log.model.callBack(entry.index)
            }
        }
    }
    Column {
        objectName: "call-log-empty"
        visible: log.model.empty
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 12
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 88
            height: 88
            radius: 44
            color: AppTheme.surfaceContainerHigh
            DrawnIcon {
                objectName: "call-log-empty-icon"
                anchors.centerIn: parent
                width: 40
                height: 40
                name: "calls"
                color: AppTheme.outline
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.t("还没有通话记录")
            textFormat: Text.PlainText
            color: AppTheme.onSurface
            font.pixelSize: 17
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.t("和好友语音、视频通话后会显示在这里")
            textFormat: Text.PlainText
            color: AppTheme.outline
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
    }
}
