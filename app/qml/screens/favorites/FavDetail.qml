import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// A favorite's page in the right pane: forward and delete, where it came
// from, and its content with the actions of its kind.
PanePage {
    id: page
    objectName: "favorite-detail"
    required property FavoriteDetailModel model
    title: model.title
    actions: Row {
        spacing: 4
        ChatIconButton {
            objectName: "favorite-detail-forward"
            visible: page.model.forwardable
            text: "↗"
            tip: L10n.t("转发")
            onClicked: page.model.forward()
        }
        ChatIconButton {
            objectName: "favorite-detail-delete"
            text: "🗑"
            glyphColor: AppTheme.error
            tip: L10n.t("删除")
            onClicked: page.model.remove()
        }
    }

    Text {
        objectName: "favorite-detail-meta"
        textFormat: Text.PlainText
        x: 20
        width: parent.width - 40
        text: page.model.meta
        elide: Text.ElideRight
        font.pixelSize: 13 * AppTheme.textScale
        color: AppTheme.outline
        bottomPadding: 12
    }
    TextEdit {
        objectName: "favorite-detail-text"
        visible: text !== "" && page.model.kind !== "location" && page.model.kind !== "file" && page.model.kind !== "audio"
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        x: 20
        width: parent.width - 40
        wrapMode: TextEdit.Wrap
        text: page.model.text
        font.pixelSize: 16 * AppTheme.textScale
        color: AppTheme.onSurface
        selectionColor: AppTheme.primary
    }
    Flow {
        objectName: "favorite-detail-text-actions"
        visible: page.model.kind === "text" || page.model.kind === "link"
        x: 20
        width: parent.width - 40
        spacing: 8
        topPadding: 12
        TextButton {
            objectName: "favorite-detail-copy"
            text: L10n.t("复制")
            onClicked: page.model.copyText()
        }
        Repeater {
            model: page.model.links
            delegate: TextButton {
                required property int index
                objectName: "favorite-detail-link-" + index
                text: L10n.t("打开链接")
                onClicked: page.model.openLink(index)
            }
        }
    }
    Flow {
        objectName: "favorite-detail-tiles"
        visible: page.model.tiles.length > 0
        x: 20
        width: parent.width - 40
        spacing: 8
        topPadding: 12
        Repeater {
            model: page.model.tiles
            delegate: Rectangle {
                required property int index
                required property var modelData
                objectName: "favorite-detail-tile-" + index
                width: modelData.width
                height: modelData.height
                radius: 8
                clip: true
                color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                Image {
                    anchors.fill: parent
                    visible: parent.modelData.thumb !== ""
                    source: parent.modelData.thumb
                    fillMode: Image.PreserveAspectCrop
                }
                Text {
                    visible: parent.modelData.thumb === "" || parent.modelData.video
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: parent.modelData.video ? "▶" : "🖼"
                    font.pixelSize: 36
                    color: parent.modelData.thumb === "" ? AppTheme.primary : "white"
                }
                Rectangle {
                    visible: parent.modelData.video
                    anchors { right: parent.right; bottom: parent.bottom; margins: 6 }
                    width: tileDuration.implicitWidth + 8
                    height: tileDuration.implicitHeight + 4
                    radius: 4
                    color: "#99000000"
                    Text {
                        id: tileDuration
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: parent.parent.modelData.duration
                        font.pixelSize: 11
                        color: "white"
                    }
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: page.model.openMedia(parent.index) }
            }
        }
    }
    Column {
        objectName: "favorite-detail-file"
        visible: page.model.kind === "file"
        x: 20
        width: parent.width - 40
        spacing: 12
        Rectangle {
            width: parent.width
            height: 72
            radius: 10
            color: "transparent"
            border.width: 1
            border.color: AppTheme.desktopBorder
            Row {
                anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
                spacing: 12
                FavoriteThumb { side: 44; kind: "file" }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        textFormat: Text.PlainText
                        text: page.model.fileName
                        font.pixelSize: 15 * AppTheme.textScale
                        color: AppTheme.onSurface
                        elide: Text.ElideMiddle
                        width: page.width - 160
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: page.model.fileSize
                        font.pixelSize: 12 * AppTheme.textScale
                        color: AppTheme.outline
                    }
                }
            }
        }
        Row {
            spacing: 8
            TextButton { objectName: "favorite-detail-open"; text: L10n.t("打开"); onClicked: page.model.openFile() }
            TextButton { objectName: "favorite-detail-save"; text: L10n.t("保存"); onClicked: page.model.saveFile() }
        }
    }
    Rectangle {
        objectName: "favorite-detail-voice"
        visible: page.model.kind === "audio"
        anchors.left: parent.left
        anchors.leftMargin: 20
        width: 200
        height: 44
        radius: 10
        color: AppTheme.desktopField
        Text {
            anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
            textFormat: Text.PlainText
            text: (page.model.voiceState === "playing" ? "❚❚" : page.model.voiceState === "loading" ? "…" : "▶")
                  + "  " + page.model.voiceLength
            font.pixelSize: 15 * AppTheme.textScale
            color: AppTheme.onSurface
        }
        TapHandler { onTapped: page.model.toggleVoice() }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        Accessible.role: Accessible.Button
        Accessible.name: L10n.t("语音") + " " + page.model.voiceLength
        Accessible.onPressAction: page.model.toggleVoice()
    }
    Column {
        objectName: "favorite-detail-place"
        visible: page.model.kind === "location"
        x: 20
        width: parent.width - 40
        spacing: 8
        LocationMap {
            visible: page.model.hasPlace
            width: Math.min(560, parent.width)
            height: 300
            latitude: page.model.latitude
            longitude: page.model.longitude
            meters: 500
            interactive: true
            pin: true
            emptyColor: AppTheme.dark ? "#2A3338" : "#E8ECEF"
        }
        Text {
            visible: !page.model.hasPlace || page.model.placeName !== ""
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.Wrap
            text: page.model.hasPlace ? page.model.placeName : L10n.t("位置")
            font.pixelSize: 16 * AppTheme.textScale
            font.bold: page.model.hasPlace
            color: AppTheme.onSurface
        }
        TextEdit {
            visible: page.model.placeAddress !== ""
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            width: parent.width
            wrapMode: TextEdit.Wrap
            text: page.model.placeAddress
            font.pixelSize: 14 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
        }
        Flow {
            visible: page.model.hasPlace
            width: parent.width
            spacing: 8
            Repeater {
                model: page.model.mapOpeners
                delegate: TextButton {
                    required property int index
                    required property string modelData
                    text: modelData
                    onClicked: page.model.openWith(index)
                }
            }
            TextButton { objectName: "favorite-detail-copy-place"; text: L10n.t("复制"); onClicked: page.model.copyPlace() }
        }
    }
}
