import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The title bar of the in-app file viewers: back, the file's name cut to
// one line, and the save button.
Rectangle {
    id: bar
    property string title
    signal back()
    signal save()
    height: 56
    color: AppTheme.dark ? AppTheme.surface : "#F2F3F5"
    ToolButton {
        id: backButton
        objectName: "file-viewer-back"
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        text: L10n.rightToLeft ? "›" : "‹"
        font.pixelSize: 24
        contentItem: BarGlyph { text: backButton.text; pixelSize: backButton.font.pixelSize }
        Accessible.name: L10n.t("返回")
        onClicked: bar.back()
    }
    Text {
        objectName: "file-viewer-title"
        anchors { left: backButton.right; leftMargin: 4; right: saveButton.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        textFormat: Text.PlainText
        text: bar.title
        elide: Text.ElideRight
        font.pixelSize: 17
        font.bold: true
        color: AppTheme.onSurface
    }
    ToolButton {
        id: saveButton
        objectName: "file-viewer-save"
        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
        text: "⬇"
        font.pixelSize: 20
        contentItem: BarGlyph { text: saveButton.text; pixelSize: saveButton.font.pixelSize }
        ToolTip.text: L10n.t("保存")
        ToolTip.visible: hovered
        Accessible.name: L10n.t("保存")
        onClicked: bar.save()
    }

    // The buttons' glyphs, drawn in the bar's ink.
    component BarGlyph: Item {
        property alias text: glyph.text
        property alias pixelSize: glyph.pixelSize
        implicitWidth: 24
        implicitHeight: 24
        ThemeGlyph { id: glyph; anchors.centerIn: parent; color: AppTheme.onSurface }
    }
}
