import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The login settings of a link: the configurations used before, the root
// token, the lifetime and, behind "扩展", the callback and extra data.
DialogFrame {
    id: dialog
    required property LinkAuthDialogModel model
    asSheet: model.sheet
    objectName: "link-auth-dialog"
    title: model.title
    icon: "⚙"
    maxWidth: 460
    onDismissed: model.dismiss()

    component SectionText: Text {
        textFormat: Text.PlainText
        font.pixelSize: 13 * AppTheme.textScale
        color: AppTheme.onSurfaceVariant
    }
    component ErrorText: Text {
        textFormat: Text.PlainText
        visible: text !== ""
        font.pixelSize: 12 * AppTheme.textScale
        color: AppTheme.error
    }

    Flickable {
        width: parent.width
        // The title and the actions stay on screen in a low window.
        height: Math.min(form.implicitHeight, 460, Math.max(160, dialog.height - 200))
        contentHeight: form.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: form
            width: parent.width
            spacing: 6

            Column {
                visible: presetList.count > 0
                width: parent.width
                spacing: 6
                SectionText { text: dialog.model.presetsLabel }
                ListView {
                    id: presetList
                    objectName: "link-presets"
                    width: parent.width
                    height: Math.min(contentHeight, 180)
                    clip: true
                    model: dialog.model.presets
                    delegate: Item {
                        id: preset
                        required property var modelData
                        required property int index
                        readonly property var site: dialog.model.sites[modelData.url]
                        objectName: "link-preset-" + index
                        width: ListView.view.width
                        height: 40
                        MouseArea { anchors.fill: parent; onClicked: dialog.model.load(preset.index) }
                        Accessible.role: Accessible.Button
                        Accessible.name: preset.site.name
                        Accessible.onPressAction: dialog.model.load(preset.index)
                        Row {
                            anchors.left: parent.left
                            anchors.right: share.left
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            SiteIcon {
                                objectName: "preset-site-icon"
                                anchors.verticalCenter: parent.verticalCenter
                                size: 14
                                address: preset.modelData.url
                                iconBytes: preset.site.icon
                            }
                            Text {
                                objectName: "preset-site-name"
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                width: Math.min(implicitWidth, (parent.width - 36) / 2)
                                elide: Text.ElideRight
                                text: preset.site.name
                                font.pixelSize: 14 * AppTheme.textScale
                                font.weight: Font.DemiBold
                                color: AppTheme.onSurface
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                width: Math.max(0, parent.width - x)
                                elide: Text.ElideRight
                                text: preset.modelData.meta
                                font.pixelSize: 13 * AppTheme.textScale
                                color: AppTheme.onSurfaceVariant
                            }
                        }
                        TextButton {
                            id: share
                            objectName: "link-preset-share-" + preset.index
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: dialog.model.shareLabel
                            onClicked: dialog.model.share(preset.index)
                        }
                    }
                }
                Item { width: 1; height: 4 }
            }

            SectionText { text: dialog.model.tokenLabel }
            DialogField {
                objectName: "link-root-token"
                width: parent.width
                text: dialog.model.token
                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                onTextEdited: dialog.model.token = text
                onAccepted: dialog.model.done()
                Component.onCompleted: forceActiveFocus()
            }
            ErrorText { objectName: "link-root-token-error"; text: dialog.model.tokenError }

            Item { width: 1; height: 6 }
            SectionText { text: dialog.model.lifetimeLabel }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: dialog.model.lifetimes
                    delegate: Rectangle {
                        required property var modelData
                        readonly property bool chosen: modelData.index === dialog.model.lifetime
                        objectName: "link-lifetime-" + modelData.index
                        width: label.implicitWidth + 28
                        height: 32
                        radius: 8
                        color: chosen ? AppTheme.desktopChipSelected : "transparent"
                        border.width: 1
                        border.color: chosen ? AppTheme.desktopChipSelected : AppTheme.outlineVariant
                        Text {
                            id: label
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: parent.modelData.label
                            font.pixelSize: 14 * AppTheme.textScale
                            color: parent.chosen ? AppTheme.desktopChipSelectedText : AppTheme.onSurface
                        }
                        MouseArea { anchors.fill: parent; onClicked: dialog.model.chooseLifetime(parent.modelData.index) }
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: modelData.label
                        Accessible.checkable: true
                        Accessible.checked: chosen
                        Accessible.onPressAction: dialog.model.chooseLifetime(modelData.index)
                    }
                }
            }

            Item {
                objectName: "link-extra"
                width: parent.width
                height: 32
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Text {
                        textFormat: Text.PlainText
                        text: dialog.model.extraLabel
                        font.pixelSize: 13 * AppTheme.textScale
                        color: AppTheme.onSurfaceVariant
                    }
                    DisclosureArrow {
                        objectName: "link-extra-arrow"
                        anchors.verticalCenter: parent.verticalCenter
                        open: dialog.model.extra
                        color: AppTheme.onSurfaceVariant
                    }
                }
                MouseArea { anchors.fill: parent; onClicked: dialog.model.toggleExtra() }
                Accessible.role: Accessible.Button
                Accessible.name: dialog.model.extraLabel
                Accessible.checkable: true
                Accessible.checked: dialog.model.extra
                Accessible.onPressAction: dialog.model.toggleExtra()
            }

            Column {
                visible: dialog.model.extra
                width: parent.width
                spacing: 6
                SectionText { text: dialog.model.callbackLabel }
                Row {
                    width: parent.width
                    DialogField {
                        id: callback
                        objectName: "link-callback"
                        width: parent.width - clear.width - paste.width
                        text: dialog.model.callback
                        placeholderText: dialog.model.callbackPlaceholder
                        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText
                        onTextEdited: {
                            dialog.model.callback = text
                            if (text !== dialog.model.callback) text = dialog.model.callback
                        }
                        onAccepted: dialog.model.done()
                    }
                    TextButton {
                        id: clear
                        objectName: "link-callback-clear"
                        anchors.verticalCenter: callback.verticalCenter
                        visible: dialog.model.canClearCallback
                        width: visible ? implicitWidth : 0
                        text: dialog.model.clearLabel
                        onClicked: dialog.model.clearCallback()
                    }
                    TextButton {
                        id: paste
                        objectName: "link-callback-paste"
                        anchors.verticalCenter: callback.verticalCenter
                        text: dialog.model.pasteLabel
                        onClicked: dialog.model.pasteCallback()
                    }
                }
                ErrorText { objectName: "link-callback-error"; text: dialog.model.callbackError }
                Item { width: 1; height: 6 }
                SectionText { text: dialog.model.extLabel }
                TextArea {
                    id: ext
                    objectName: "link-ext"
                    width: parent.width
                    textFormat: TextEdit.PlainText
                    text: dialog.model.ext
                    wrapMode: TextEdit.Wrap
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    font.pixelSize: 14 * AppTheme.textScale
                    color: AppTheme.onSurface
                    height: Math.min(Math.max(implicitHeight, 42), 4 * font.pixelSize * 1.4 + 22)
                    padding: 11
                    leftPadding: 12
                    onTextChanged: {
                        if (text === dialog.model.ext) return
                        dialog.model.ext = text
                        if (text !== dialog.model.ext) text = dialog.model.ext
                    }
                    background: Rectangle {
                        radius: 8
                        color: AppTheme.desktopDialogField
                        border.width: ext.activeFocus ? 1.5 : 1
                        border.color: ext.activeFocus ? AppTheme.primary : AppTheme.outlineVariant
                    }
                }
            }
        }
    }

    actions: [
        ConfirmButton {
            objectName: "link-auth-done"
            text: dialog.model.doneLabel
            enabled: dialog.model.canFinish
            onClicked: dialog.model.done()
        },
        TextButton {
            objectName: "link-auth-cancel"
            text: dialog.model.cancelLabel
            onClicked: dialog.model.cancel()
        }
    ]
}
