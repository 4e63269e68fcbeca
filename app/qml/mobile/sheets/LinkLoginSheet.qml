import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's login sheet of a link, "高级": the address, the root token,
// the lifetime and, behind "扩展", the callback and the extension text; the
// used configurations on a list of their own.
MobileSheet {
    id: sheet
    required property LinkAuthDialogModel model
    objectName: "link-auth-dialog"
    onDismissed: model.dismiss()

    component FieldLabel: Text {
        textFormat: Text.PlainText
        topPadding: 12
        bottomPadding: 6
        font.pixelSize: 13 * AppTheme.textScale
        color: AppTheme.onSurfaceVariant
    }

    Flickable {
        width: parent.width
        // Within the window however far the extension opens.
        height: Math.min(form.implicitHeight, sheet.height - 120)
        contentHeight: form.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        // A tap that hits no control takes the keyboard focus away.
        MouseArea { width: form.width; height: form.implicitHeight; onClicked: sheet.forceActiveFocus() }

        Column {
            id: form
            width: parent.width
            spacing: 0
            Item {
                width: parent.width
                height: 44
                Row {
                    objectName: "link-auth-back"
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Accessible.role: Accessible.Button
                    Accessible.name: sheet.model.title
                    Accessible.onPressAction: sheet.model.dismiss()
                    OptionsIcon { anchors.verticalCenter: parent.verticalCenter; color: AppTheme.onSurface }
                    Text {
                        objectName: "link-auth-title"
                        textFormat: Text.PlainText
                        text: sheet.model.title
                        font.pixelSize: 20 * AppTheme.textScale
                        font.bold: true
                        color: AppTheme.onSurface
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    TapHandler { onTapped: sheet.model.dismiss() }
                }
                ChatIconButton {
                    objectName: "link-auth-used"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: sheet.model.hasUsed
                    drawing: "used"
                    tip: sheet.model.presetsLabel
                    onClicked: sheet.model.pickPreset()
                }
            }
            Item { width: 1; height: 8 }
            FieldLabel { text: sheet.model.urlLabel }
            SheetLinkField {
                name: "link-auth-url"
                width: parent.width
                value: sheet.model.url
                hint: sheet.model.urlPlaceholder
                error: sheet.model.urlError
                onEdited: (text) => sheet.model.url = text
                onAccepted: sheet.model.done()
                Component.onCompleted: if (sheet.model.urlFirst) field.forceActiveFocus()
            }
            FieldLabel { text: sheet.model.tokenLabel }
            SheetField {
                objectName: "link-root-token"
                width: parent.width
                text: sheet.model.token
                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                onTextEdited: sheet.model.token = text
                onAccepted: sheet.model.done()
                Component.onCompleted: if (!sheet.model.urlFirst) forceActiveFocus()
            }
            Text {
                objectName: "link-root-token-error"
                visible: text !== ""
                topPadding: 4
                leftPadding: 14
                textFormat: Text.PlainText
                text: sheet.model.tokenError
                font.pixelSize: 12 * AppTheme.textScale
                color: AppTheme.error
            }
            FieldLabel { text: sheet.model.lifetimeLabel }
            // 8 between chips, 4 between lines: the flow spaces by 4 and each
            // cell carries 4 more behind its chip, which the flow's extra
            // width takes at a line's end.
            Flow {
                objectName: "link-lifetimes"
                width: parent.width + 4
                spacing: 4
                Repeater {
                    model: sheet.model.lifetimes
                    delegate: Item {
                        id: lifetimeCell
                        required property var modelData
                        width: lifetimeChip.width + 4
                        height: lifetimeChip.height
                        Rectangle {
                            id: lifetimeChip
                            readonly property var modelData: lifetimeCell.modelData
                            readonly property bool chosen: modelData.index === sheet.model.lifetime
                            objectName: "link-lifetime-" + modelData.index
                            width: chip.implicitWidth + 28
                            height: 34
                            radius: 8
                            color: chosen ? AppTheme.primary : "transparent"
                            border.width: chosen ? 0 : 1
                            border.color: AppTheme.outlineVariant
                            Text {
                                id: chip
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: parent.modelData.label
                                font.pixelSize: 14 * AppTheme.textScale
                                color: parent.chosen ? AppTheme.onPrimary : AppTheme.onSurface
                            }
                            TapHandler { onTapped: sheet.model.chooseLifetime(parent.modelData.index) }
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: modelData.label
                            Accessible.checkable: true
                            Accessible.checked: chosen
                            Accessible.onPressAction: sheet.model.chooseLifetime(modelData.index)
                        }
                    }
                }
            }
            Item { width: 1; height: 8 }
            Item {
                objectName: "link-extra"
                width: parent.width
                height: 36
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Text {
                        textFormat: Text.PlainText
                        text: sheet.model.extraLabel
                        font.pixelSize: 13 * AppTheme.textScale
                        color: AppTheme.onSurfaceVariant
                    }
                    DisclosureArrow {
                        objectName: "link-extra-arrow"
                        anchors.verticalCenter: parent.verticalCenter
                        open: sheet.model.extra
                        color: AppTheme.onSurfaceVariant
                    }
                }
                TapHandler { onTapped: sheet.model.toggleExtra() }
                Accessible.role: Accessible.Button
                Accessible.name: sheet.model.extraLabel
                Accessible.checkable: true
                Accessible.checked: sheet.model.extra
                Accessible.onPressAction: sheet.model.toggleExtra()
            }
            Column {
                visible: sheet.model.extra
                width: parent.width
                spacing: 0
                FieldLabel { text: sheet.model.callbackLabel; topPadding: 4 }
                SheetLinkField {
                    name: "link-callback"
                    width: parent.width
                    value: sheet.model.callback
                    hint: sheet.model.callbackPlaceholder
                    error: sheet.model.callbackError
                    onEdited: (text) => sheet.model.callback = text
                    onAccepted: sheet.model.done()
                    buttons: [
                        ChatIconButton {
                            objectName: "link-callback-clear"
                            visible: sheet.model.canClearCallback
                            drawing: "clear"
                            drawingSize: 18
                            tip: sheet.model.clearLabel
                            onClicked: sheet.model.clearCallback()
                        },
                        ChatIconButton {
                            objectName: "link-callback-paste"
                            drawing: "paste"
                            drawingSize: 20
                            tip: sheet.model.pasteLabel
                            onClicked: sheet.model.pasteCallback()
                        }
                    ]
                }
                FieldLabel { text: sheet.model.extLabel }
                TextArea {
                    id: ext
                    objectName: "link-ext"
                    width: parent.width
                    textFormat: TextEdit.PlainText
                    text: sheet.model.ext
                    wrapMode: TextEdit.Wrap
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    font.pixelSize: 15 * AppTheme.textScale
                    color: AppTheme.onSurface
                    // One to four lines.
                    height: Math.min(Math.max(implicitHeight, 48), 4 * font.pixelSize * 1.4 + 29)
                    padding: 14
                    onTextChanged: {
                        if (text === sheet.model.ext) return
                        sheet.model.ext = text
                        if (text !== sheet.model.ext) text = sheet.model.ext
                    }
                    background: Rectangle {
                        radius: 12
                        color: AppTheme.dark ? AppTheme.surfaceContainerHighest : "#F2F3F5"
                        border.width: ext.activeFocus ? 1 : 0
                        border.color: AppTheme.onSurface
                    }
                }
            }
            Item { width: 1; height: 28 }
            SheetButton {
                objectName: "link-auth-done"
                width: parent.width
                text: sheet.model.doneLabel
                enabled: sheet.model.canFinish
                onClicked: sheet.model.done()
            }
        }
    }
}
