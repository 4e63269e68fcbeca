import QtQuick
import QtQuick.Layouts
import Sorvani.App

// The likes and comments that reached the account, newest first, each with
// a preview of its moment; a row whose moment is known opens it. The
// desktop pane and the mobile page show it under their own headers.
Item {
    id: notices
    required property MomentNoticesModel model

    ListView {
        objectName: "moment-notices-list"
        anchors.fill: parent
        clip: true
        model: notices.model.rows
        delegate: Rectangle {
            id: row
            required property var modelData
            required property int index
            objectName: "moment-notice-" + index
            width: ListView.view.width
            implicitHeight: content.implicitHeight + 20
            color: rowHover.hovered && modelData.opens ? AppTheme.desktopHover : "transparent"
            HoverHandler { id: rowHover; cursorShape: row.modelData.opens ? Qt.PointingHandCursor : Qt.ArrowCursor }
            TapHandler { enabled: row.modelData.opens; onTapped: notices.model.open(row.index) }

            RowLayout {
                id: content
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
                spacing: 12
                ChatAvatar {
                    Layout.alignment: Qt.AlignTop
                    avatarRadius: 20
                    seed: row.modelData.avatar.seed ?? ""
                    label: row.modelData.avatar.label ?? ""
                    picked: row.modelData.avatar.picked ?? ""
                    picture: row.modelData.avatar.picture
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3
                    Text {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: row.modelData.name
                        font.bold: true
                        elide: Text.ElideRight
                        font.pixelSize: 14 * AppTheme.textScale
                        color: AppTheme.onSurface
                    }
                    Text {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: row.modelData.like ? "♡" : row.modelData.text
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: 14 * AppTheme.textScale
                        color: row.modelData.like ? AppTheme.primary : AppTheme.onSurface
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: row.modelData.time
                        font.pixelSize: 12 * AppTheme.textScale
                        color: AppTheme.outline
                    }
                }
                MomentThumb {
                    visible: row.modelData.media
                    Layout.alignment: Qt.AlignTop
                    side: 56
                    thumb: row.modelData.thumb
                    video: row.modelData.video
                }
                Text {
                    visible: row.modelData.opens && !row.modelData.media
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 56
                    textFormat: Text.PlainText
                    text: row.modelData.preview
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font.pixelSize: 11 * AppTheme.textScale
                    color: AppTheme.outline
                }
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 68 }
                height: 1
                visible: row.index < notices.model.rows.length - 1
                color: AppTheme.desktopBorder
            }
        }
    }
    Text {
        objectName: "moment-notices-empty"
        visible: notices.model.rows.length === 0
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: notices.model.emptyText
        font.pixelSize: 14 * AppTheme.textScale
        color: AppTheme.outline
    }
}
