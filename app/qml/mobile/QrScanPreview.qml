import QtQuick
import QtMultimedia

// What the camera sees while a QR code is read, cropped to its square, under
// the scanner's frame: a rounded outline at 65 % of the square. Its parts are
// named "<pageName>-preview" and "<pageName>-scan-frame".
Item {
    id: scan
    required property string pageName
    // Where the scanner shows the camera's pictures.
    readonly property alias videoSink: output.videoSink

    VideoOutput {
        id: output
        objectName: scan.pageName + "-preview"
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
    }
    Rectangle {
        objectName: scan.pageName + "-scan-frame"
        anchors.centerIn: parent
        width: parent.width * 0.65
        height: width
        radius: 16
        color: "transparent"
        border.width: 3
        border.color: Qt.rgba(1, 1, 1, 0.9)
    }
}
