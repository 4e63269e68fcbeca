import QtQuick
import QtMultimedia

// One side's pictures, straight from the call's video sink; mirrored for a
// front camera.
VideoOutput {
    property bool mirror: false
    property bool cover: false
    fillMode: cover ? VideoOutput.PreserveAspectCrop : VideoOutput.PreserveAspectFit
    transform: Scale { origin.x: width / 2; xScale: mirror ? -1 : 1 }
}
