import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The list search: a magnifier, the field, a clear button while it has text.
Item {
    id: search
    property alias text: field.text
    property string hint: L10n.t("搜索")
    // The desktop's list field; the phone's lists give it their own form.
    property color fill: AppTheme.desktopField
    property real sideMargin: 12
    property real fillRadius: 10
    property real fontSize: 14
    signal submitted(string text)
    implicitHeight: 44
    function focusField() { field.forceActiveFocus() }

    Rectangle {
        objectName: "search-fill"
        anchors.fill: parent
        anchors.leftMargin: search.sideMargin
        anchors.rightMargin: search.sideMargin
        anchors.bottomMargin: 8
        radius: search.fillRadius
        color: search.fill
        // The magnifier and the margins are the field's too.
        TapHandler { onTapped: field.forceActiveFocus() }
        Text { textFormat: Text.PlainText; id: glass; anchors.left: parent.left; anchors.leftMargin: 12; anchors.verticalCenter: parent.verticalCenter; text: "🔍"; font.pixelSize: 14; color: AppTheme.outline }
        TextField {
            id: field
            objectName: "search-field"
            anchors.left: glass.right
            anchors.right: clear.left
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: search.hint
            Accessible.name: search.hint
            placeholderTextColor: AppTheme.outline
            font.pixelSize: search.fontSize * AppTheme.textScale
            color: AppTheme.onSurface
            background: null
            onAccepted: search.submitted(text)
            // Escape clears a search before it closes anything else.
            Keys.onEscapePressed: (event) => {
                event.accepted = field.text !== ""
                field.clear()
            }
        }
        Text {
            textFormat: Text.PlainText
            id: clear
            objectName: "search-clear"
            visible: field.text !== ""
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: "✕"
            font.pixelSize: 16
            color: AppTheme.outline
            TapHandler { onTapped: field.clear() }
            Accessible.role: Accessible.Button
            Accessible.name: L10n.t("清除")
            Accessible.onPressAction: field.clear()
        }
    }
}
