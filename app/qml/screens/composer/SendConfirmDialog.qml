import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// Files or a pasted picture about to be sent: one with its preview, name
// and size, several as a list with small pictures.
DialogFrame {
    id: dialog
    required property SendConfirmDialogModel model
    objectName: "send-confirm-dialog"
    title: model.title
    maxWidth: model.width
    onDismissed: model.dismiss()
    Keys.onReturnPressed: dialog.model.send()
    Keys.onEnterPressed: dialog.model.send()

    component KindMark: Text {
        property string kind
        textFormat: Text.PlainText
        text: kind === "video" ? "🎬" : kind === "audio" ? "🎵" : kind === "image" ? "🖼" : "📄"
        color: AppTheme.outline
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Column {
        objectName: "send-confirm-single"
        visible: dialog.model.single
        width: parent.width
        readonly property var row: dialog.model.rows.length > 0 ? dialog.model.rows[0] : ({})
        readonly property bool picture: dialog.model.previewSize.width > 0

        Loader {
            anchors.horizontalCenter: parent.horizontalCenter
            sourceComponent: parent.picture ? pictureView : parent.row.kind === "video" ? videoView : markView
        }
        Component {
            id: pictureView
            RoundedPicture {
                objectName: "send-confirm-preview"
                width: dialog.model.previewSize.width
                height: dialog.model.previewSize.height
                cornerRadius: 8
                bytes: dialog.model.image
                file: dialog.model.previewFile
            }
        }
        Component {
            id: videoView
            VideoFirstFrame { url: dialog.model.rows[0].url }
        }
        Component {
            id: markView
            KindMark { kind: dialog.model.rows[0].kind; font.pixelSize: 64 }
        }
        Item { width: 1; height: parent.row.name !== undefined ? 16 : 0 }
        Text {
            textFormat: Text.PlainText
            visible: parent.row.name !== undefined
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: parent.row.name ?? ""
            font.pixelSize: 15 * AppTheme.textScale
            color: AppTheme.onSurface
        }
        Item { width: 1; height: 2 }
        Text {
            textFormat: Text.PlainText
            visible: parent.row.size !== undefined
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: parent.row.size ?? ""
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.outline
        }
    }

    ListView {
        objectName: "send-confirm-list"
        visible: !dialog.model.single
        width: parent.width
        height: visible ? Math.min(contentHeight, 320) : 0
        clip: true
        spacing: 6
        model: dialog.model.rows
        delegate: Row {
            id: fileRow
            required property var modelData
            width: ListView.view.width
            height: 40
            spacing: 12
            Item {
                width: 40
                height: 40
                Image {
                    anchors.fill: parent
                    visible: fileRow.modelData.kind === "image"
                    source: visible ? fileRow.modelData.url : ""
                    sourceSize.width: 120
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    clip: true
                }
                KindMark {
                    anchors.fill: parent
                    visible: fileRow.modelData.kind !== "image"
                    kind: fileRow.modelData.kind
                    font.pixelSize: 26
                }
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width - 40 - size.implicitWidth - 2 * parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: fileRow.modelData.name
                font.pixelSize: 14 * AppTheme.textScale
                color: AppTheme.onSurface
            }
            Text {
                id: size
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: fileRow.modelData.size
                font.pixelSize: 13 * AppTheme.textScale
                color: AppTheme.outline
            }
        }
    }

    actions: [
        ConfirmButton {
            objectName: "send-confirm-send"
            text: dialog.model.sendLabel
            onClicked: dialog.model.send()
        },
        TextButton {
            objectName: "send-confirm-cancel"
            text: dialog.model.cancelLabel
            onClicked: dialog.model.cancel()
        }
    ]
}
