import QtQuick
import Sorvani.App

// A PDF shown inside the app: its pages one under the other, pinch or
// Ctrl+wheel to zoom, and which page is in view.
FocusScope {
    id: screen
    required property PdfViewerModel model
    objectName: "pdf-viewer"
    focus: true
    Keys.onEscapePressed: screen.model.back()
    property real zoom: 1

    Rectangle { anchors.fill: parent; color: AppTheme.dark ? "#1E1F22" : "#E8EAED" }

    FileViewerBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: screen.model.title
        onBack: screen.model.back()
        onSave: screen.model.save()
    }

    ListView {
        id: pages
        objectName: "pdf-pages"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        clip: true
        spacing: 8
        topMargin: 8
        bottomMargin: 8
        contentWidth: width * screen.zoom
        flickableDirection: Flickable.AutoFlickIfNeeded
        model: screen.model.pageCount
        delegate: PdfPage {
            required property int index
            objectName: "pdf-page-" + index
            viewer: screen.model
            page: index
            x: 8
            width: (pages.width - 16) * screen.zoom
            height: width / Math.max(0.1, screen.model.pageAspect(index) || 0.707)
        }
        onContentYChanged: {
            const at = indexAt(contentX + width / 2, contentY + height / 2)
            if (at >= 0) screen.model.currentPage = at + 1
        }
        PinchHandler {
            target: null
            onScaleChanged: (delta) => screen.zoom = Math.max(1, Math.min(4, screen.zoom * delta))
        }
        WheelHandler {
            acceptedModifiers: Qt.ControlModifier
            onWheel: (event) => screen.zoom = Math.max(1, Math.min(4, screen.zoom * (event.angleDelta.y > 0 ? 1.1 : 0.9)))
        }
    }

    Rectangle {
        objectName: "pdf-indicator"
        visible: screen.model.indicator !== ""
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
        width: indicatorText.implicitWidth + 24
        height: indicatorText.implicitHeight + 10
        radius: 12
        color: Qt.rgba(0, 0, 0, 0.54)
        Text {
            id: indicatorText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: screen.model.indicator
            font.pixelSize: 13
            color: "white"
        }
    }
}
