import QtQuick
import QtQuick.Layouts
import Sorvani.App

// The body of a link message: site icon, page name and address; a tap asks
// the host to open it (the host runs the confirmation and the resolver).
Item {
    id: link
    property string address
    property string pageName  // from the link preview cache; empty while unknown
    property var iconBytes
    property bool marked: false  // sent as a link
    property color textColor: AppTheme.onSurface
    signal activated()

    implicitWidth: row.implicitWidth + (marked ? 16 : 0)
    implicitHeight: row.implicitHeight

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: link.marked ? 16 : 0
        spacing: 10
        SiteIcon {
            objectName: "link-icon"
            Layout.alignment: Qt.AlignTop
            address: link.address
            iconBytes: link.iconBytes
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "link-title"
                Layout.fillWidth: true
                text: ChatKit.linkTitle(link.address, link.pageName)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 15 * AppTheme.textScale
                font.weight: Font.DemiBold
                color: link.textColor
            }
            Text {
                objectName: "link-address"
                Layout.fillWidth: true
                text: ChatKit.linkDisplay(link.address)
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                elide: Text.ElideRight
                maximumLineCount: 2
                font.pixelSize: 13 * AppTheme.textScale
                font.underline: true
                color: ChatKit.linkColor(AppTheme.dark)
            }
        }
    }
    Text {
        objectName: "link-mark"
        visible: link.marked
        anchors.top: parent.top
        anchors.right: parent.right
        text: "🔗"
        textFormat: Text.PlainText
        opacity: 0.55
        color: link.textColor
        font.pixelSize: 12
    }
    TapHandler { onTapped: link.activated() }
    Accessible.role: Accessible.Link
    Accessible.name: link.pageName !== "" ? link.pageName + ", " + link.address : link.address
    Accessible.onPressAction: link.activated()
}
