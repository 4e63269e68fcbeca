import QtQuick
import Sorvani.App

// The picture's flight between the page under the media viewer and the
// viewer's framed box, both ends tagged "media-" + the message id: into the
// box while the viewer fades in over the page (250 ms), back to where the
// picture is on the page then while the viewer fades out (220 ms); where the
// page shows it no more, the picture fades where it is. A straight line,
// eased out on the UI clock. It lies over everything and takes no input.
Item {
    id: flight
    objectName: "media-flight"
    // The viewer's layer while it comes in, faded in by `entrance`.
    property Item entering: null
    readonly property real entrance: entering ? tween.value : 1
    property bool leaving: false
    readonly property bool running: tween.running

    // The item a layer shows: a page, or what a dialog's view loaded.
    function shownBy(layer) {
        const content = layer ? layer.content : null
        return content ? (content.item ?? content) : null
    }
    // The flight's name of what the layer shows; empty for all but a viewer.
    function nameIn(layer) {
        const shown = flight.shownBy(layer)
        return shown && shown.flightName !== undefined ? shown.flightName : ""
    }

    // A layer came above `below`: a viewer flies its picture in.
    function arrive(layer, below) {
        const name = flight.nameIn(layer)
        if (name === "") return
        path.land()
        flight.leaving = false
        flight.entering = layer
        path.takeOff(name, below, layer, flight, true)
        tween.run(0, 1, 250)
    }
    // A layer above `below` goes: a viewer's picture flies back.
    function leave(layer, below) {
        const name = flight.nameIn(layer)
        if (name === "") return
        path.land()
        flight.entering = null
        flight.leaving = true
        path.takeOff(name, layer, below, flight, false)
        tween.run(0, 1, 220)
    }

    FlightPath { id: path }
    ClockTween {
        id: tween
        onValueChanged: path.moveTo(value)
        onRunningChanged: if (!running) { path.land(); flight.entering = null; flight.leaving = false }
    }

    // The viewer's black, fading out under the picture on its way back.
    Rectangle {
        anchors.fill: parent
        visible: flight.leaving
        color: "black"
        opacity: 1 - tween.value
    }
    BubblePicture {
        objectName: "media-flight-picture"
        visible: path.flying
        x: path.rect.x
        y: path.rect.y
        width: path.rect.width
        height: path.rect.height
        radius: path.radius
        image: path.picture
        opacity: path.lost ? 1 - tween.value : 1
    }
}
