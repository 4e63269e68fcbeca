import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's page that picks more people for a running call: "取消", the
// centred title and "下一步" in its bar, the search under it, and the
// people in sections by letter with the index at the right edge.
FocusScope {
    id: page
    required property CallMemberPickerModel model
    objectName: "mobile-call-member-picker"
    focus: true
    // Over the call page, out of the page stack's reach: its own back keys.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back
                || (event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier))) {
            event.accepted = true
            page.model.cancel()
        }
    }

    Rectangle { anchors.fill: parent; color: AppTheme.dark ? AppTheme.surface : "white" }

    Item {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        TextButton {
            id: cancel
            objectName: "call-picker-cancel"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            font.pixelSize: 16 * AppTheme.textScale
            text: page.model.cancelLabel
            onClicked: page.model.cancel()
        }
        // Centred between the buttons, as wide as the wider leaves it; a
        // long title takes a second line.
        Text {
            objectName: "call-picker-title"
            anchors.centerIn: parent
            width: parent.width - 2 * (Math.max(cancel.width + 8, next.width + 12) + 6)
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: page.model.title
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            lineHeight: 0.95
            font.pixelSize: 17 * AppTheme.textScale
            font.bold: true
            color: AppTheme.onSurface
        }
        Button {
            id: next
            objectName: "call-picker-next"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            enabled: page.model.canConfirm
            text: page.model.nextLabel
            onClicked: page.model.confirm()
            contentItem: Text {
                textFormat: Text.PlainText
                text: next.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 15 * AppTheme.textScale
                font.bold: true
                color: next.enabled ? AppTheme.onPrimary : AppTheme.outline
            }
            background: Rectangle {
                implicitWidth: 72
                implicitHeight: 36
                radius: 8
                color: next.enabled ? AppTheme.primary : AppTheme.disabled
            }
        }
    }

    SearchBox {
        id: search
        objectName: "call-picker-search"
        anchors { left: parent.left; right: parent.right; top: bar.bottom }
        onTextChanged: page.model.search = text
    }
    CallPickList {
        anchors { left: parent.left; right: parent.right; top: search.bottom; bottom: parent.bottom }
        model: page.model
    }
}
