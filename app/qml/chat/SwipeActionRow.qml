import QtQuick
import Sorvani.App

// A list row that slides aside, by a drag or a swipe, to show its action
// buttons at its end, the destructive one last. A tap on a button or on the
// open row's content closes it first.
Item {
    id: swipeRow
    // Each: "label" and an optional "color"; the destructive button follows.
    property var actions: []
    property string destructiveLabel: L10n.t("删除")
    property color background: AppTheme.surface
    // False: the row stays as it is (a row with nothing to delete).
    property bool swipeEnabled: true
    default property alias content: face.data
    signal actionTapped(int index)
    signal destructiveTapped()
    objectName: "swipe-row"
    clip: true
    implicitHeight: face.childrenRect.height

    SwipeRowState {
        id: swipe
        extraActions: swipeRow.actions.length
        rightToLeft: swipeRow.LayoutMirroring.enabled
    }

    Row {
        id: strip
        objectName: "swipe-strip"
        height: parent.height
        // Drawn only while the face slides off it.
        visible: faceBackground.x !== 0
        x: swipe.rightToLeft ? 0 : parent.width - width
        layoutDirection: swipe.rightToLeft ? Qt.RightToLeft : Qt.LeftToRight
        Repeater {
            model: swipeRow.actions
            delegate: Rectangle {
                required property var modelData
                required property int index
                objectName: "swipe-action-" + index
                width: 80
                height: strip.height
                color: modelData.color || AppTheme.error
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: modelData.label
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: modelData.color ? "white" : AppTheme.onError
                }
                TapHandler { onTapped: { swipe.close(); swipeRow.actionTapped(index) } }
            }
        }
        Rectangle {
            objectName: "swipe-delete"
            width: 80
            height: strip.height
            color: AppTheme.error
            Text {
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: swipeRow.destructiveLabel
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: AppTheme.onError
            }
            TapHandler { onTapped: { swipe.close(); swipeRow.destructiveTapped() } }
        }
    }

    Rectangle {
        id: faceBackground
        objectName: "swipe-face"
        width: parent.width
        height: parent.height
        color: swipeRow.background
        x: shown * (swipe.rightToLeft ? swipe.stripWidth : -swipe.stripWidth)
        property real shown: swipe.value
        Behavior on shown { enabled: !swipe.dragging; NumberAnimation { duration: 200 } }
        Item {
            id: face
            anchors.fill: parent
            enabled: swipe.value === 0
        }
        // While open, a tap on the content only closes the row.
        TapHandler { enabled: swipe.value > 0; onTapped: swipe.close() }
        DragHandler {
            id: slide
            target: null
            enabled: swipeRow.swipeEnabled
            yAxis.enabled: false
            property real last: 0
            onActiveChanged: {
                if (active) last = 0
                else swipe.end(centroid.velocity.x)
            }
            onTranslationChanged: {
                if (!active) return
                swipe.drag(translation.x - last)
                last = translation.x
            }
        }
    }
}
