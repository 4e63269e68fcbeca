import QtQuick
import QtQuick.Layouts
import Sorvani.App

// A pane page's header bar: back, title, actions, close.
Rectangle {
    id: header
    property string title
    property bool canGoBack: false
    property bool canClose: false
    property alias actions: actionSlot.data
    signal back()
    signal close()

    implicitHeight: 60
    color: "transparent"
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.desktopBorder }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: header.canGoBack ? 8 : 20
        anchors.rightMargin: 8
        spacing: 4
        HeaderButton { visible: header.canGoBack; objectName: "header-back"; glyph: L10n.rightToLeft ? "→" : "←"; label: L10n.t("返回"); onClicked: header.back() }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: header.title
            elide: Text.ElideRight
            font.pixelSize: 16 * AppTheme.textScale
            font.weight: 600
            color: AppTheme.onSurface
        }
        Row { id: actionSlot }
        HeaderButton { visible: header.canClose; objectName: "header-close"; glyph: "✕"; label: L10n.t("关闭"); onClicked: header.close() }
    }

    component HeaderButton: Text {
        textFormat: Text.PlainText
        property string glyph
        property string label
        signal clicked()
        text: glyph
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: clicked()
        font.pixelSize: 20
        color: AppTheme.onSurfaceVariant
        TapHandler { onTapped: parent.clicked() }
    }
}
