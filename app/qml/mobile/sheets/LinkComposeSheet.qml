import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's link sheet: "网址" (back to the history list when there is
// one), the login and paste-all buttons, the address with the addresses used
// before and a paste, and "完成".
MobileSheet {
    id: sheet
    required property LinkDialogModel model
    objectName: "link-dialog"
    onDismissed: model.dismiss()

    Column {
        width: parent.width
        spacing: 0
        Item {
            width: parent.width
            height: 44
            Row {
                objectName: "link-back-to-list"
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Accessible.role: Accessible.Button
                Accessible.name: sheet.model.title
                Accessible.onPressAction: sheet.model.back()
                DrawnIcon {
                    objectName: "link-sheet-icon"
                    width: 22
                    height: 22
                    anchors.verticalCenter: parent.verticalCenter
                    name: "link"
                    color: AppTheme.onSurface
                }
                Text {
                    objectName: "link-sheet-title"
                    textFormat: Text.PlainText
                    text: sheet.model.title
                    font.pixelSize: 20 * AppTheme.textScale
                    font.bold: true
                    color: AppTheme.onSurface
                    anchors.verticalCenter: parent.verticalCenter
                }
                TapHandler { enabled: sheet.model.canGoBack; onTapped: sheet.model.back() }
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: sheet.model.offersLogin
                ChatIconButton {
                    objectName: "link-advanced"
                    tip: sheet.model.advancedLabel
                    contentItem: Item {
                        implicitWidth: 24
                        implicitHeight: 24
                        OptionsIcon {
                            objectName: "link-options-icon"
                            anchors.centerIn: parent
                            color: sheet.model.hasAuth ? AppTheme.primary : AppTheme.onSurfaceVariant
                        }
                    }
                    onClicked: sheet.model.advanced()
                }
                ChatIconButton {
                    objectName: "link-paste-all"
                    drawing: "paste-all"
                    tip: sheet.model.pasteAllLabel
                    onClicked: sheet.model.pasteAll()
                }
            }
        }
        Item { width: 1; height: 20 }
        Text {
            objectName: "link-url-label"
            textFormat: Text.PlainText
            text: sheet.model.fieldLabel
            font.pixelSize: 13 * AppTheme.textScale
            color: AppTheme.onSurfaceVariant
        }
        Item { width: 1; height: 6 }
        SheetLinkField {
            id: address
            name: "link-url"
            width: parent.width
            value: sheet.model.url
            hint: sheet.model.placeholder
            error: sheet.model.urlError
            onEdited: (text) => sheet.model.url = text
            onAccepted: sheet.model.send()
            buttons: [
                ChatIconButton {
                    objectName: "link-used-urls"
                    visible: sheet.model.hasAddresses
                    drawing: "used"
                    drawingSize: 20
                    tip: sheet.model.usedUrlsLabel
                    onClicked: sheet.model.pickUrl()
                },
                ChatIconButton {
                    objectName: "link-paste"
                    drawing: "paste"
                    drawingSize: 20
                    tip: sheet.model.pasteLabel
                    onClicked: sheet.model.paste()
                }
            ]
            Component.onCompleted: field.forceActiveFocus()
        }
        Item { width: 1; height: 28 }
        SheetButton {
            objectName: "link-done"
            width: parent.width
            text: sheet.model.doneLabel
            enabled: sheet.model.canSend
            onClicked: sheet.model.send()
        }
    }
}
