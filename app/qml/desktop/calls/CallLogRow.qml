import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// One call record: the friend's avatar (a neutral one for an unknown
// peer), the name and the kind with the result, both in the error colour
// for a missed incoming call; the time, and the call-back button when the
// friend can be called.
ListRow {
    id: row
    required property int index
    required property var model
    signal callBack()

    objectName: "call-log-row-" + index
    title: model.title
    subtitle: model.subtitle
    selected: model.selected
    titleColor: model.missed ? AppTheme.error : AppTheme.onSurface
    subtitleColor: model.missed ? AppTheme.error : AppTheme.outline
    trailingText: model.time
    hasTrailing: model.callable
    leading: Item {
        width: 48
        height: 48
        ChatAvatar {
            visible: row.model.known
            avatarRadius: 24
            seed: row.model.avatar.seed ?? ""
            label: row.model.avatar.label ?? ""
            picked: row.model.avatar.picked ?? ""
            picture: row.model.avatar.picture
        }
        Rectangle {
            objectName: "call-log-unknown-avatar"
            visible: !row.model.known
            anchors.fill: parent
            radius: 24
            color: AppTheme.surfaceContainerHigh
            Text {
                anchors.centerIn: parent
                text: "👤"
                textFormat: Text.PlainText
                font.pixelSize: 22
                color: AppTheme.onSurfaceVariant
            }
        }
    }
    trailing: Text {
        objectName: "call-log-call-back"
        visible: row.model.callable
        textFormat: Text.PlainText
        text: row.model.video ? "📹" : "📞"
        font.pixelSize: 18
        color: AppTheme.primary
        HoverHandler { id: callBackHover }
        ToolTip.visible: callBackHover.hovered
        ToolTip.delay: 400
        ToolTip.text: row.model.kind
        TapHandler { onTapped: row.callBack() }
        Accessible.role: Accessible.Button
        Accessible.name: row.model.kind
        Accessible.onPressAction: row.callBack()
    }
}
