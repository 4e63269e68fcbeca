import QtQuick
import Sorvani.App

// What a conversation's row shows, and the bubble or upload layout it shows,
// set only once the row's properties agree: a reused row takes another row's
// properties one at a time, so an upload row reused for a message would read
// its empty layout and a bubble a null model. A row that went keeps its place
// until the next frame, its bubble retired: the row lets it go before it is
// deleted. The rows of both presentations' lists read these, never their own.
QtObject {
    id: settled
    property string kind
    property MessageBubbleModel bubble: null
    property var outbox
    // A field every complete upload layout of the row's presentation has.
    property string outboxField: "cells"

    // "message", "outbox" or "" while nothing agrees.
    property string shown: ""
    property MessageBubbleModel shownBubble: null
    property var shownOutbox: ({})

    function settle() {
        const next = kind === "message" && bubble !== null && !bubble.retired ? "message"
                   : kind === "outbox" && outbox && outbox[outboxField] !== undefined ? "outbox" : ""
        // The old content goes before its inputs change.
        if (next !== shown) shown = ""
        if (next === "message") shownBubble = bubble
        if (next === "outbox") shownOutbox = outbox
        shown = next
    }
    onKindChanged: settle()
    onBubbleChanged: settle()
    onOutboxChanged: settle()
    Component.onCompleted: settle()

    readonly property Connections retiring: Connections {
        target: settled.shownBubble
        function onRetiredChanged() { settled.settle() }
    }
}
