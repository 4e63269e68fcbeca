import QtQuick
import Sorvani.App

// One message (or album) of a desktop conversation. The model decides what
// shows and in which form; each form has a file of its own, which lays it
// out and hands pointer events back to the model.
Item {
    id: bubble
    required property MessageBubbleModel model
    // The window's width sets the widest bubble.
    property int windowWidth: Window.width > 0 ? Window.width : 1100
    readonly property var colors: model.colors(AppTheme.dark)
    objectName: "bubble-" + model.messageId
    width: parent ? parent.width : 600
    implicitHeight: formLoader.implicitHeight
    z: model.hovered ? 2 : 0
    Accessible.role: Accessible.ListItem
    Accessible.name: model.accessibleName

    Loader {
        id: formLoader
        width: bubble.width
        sourceComponent: {
            switch (bubble.model.form) {
            case MessageBubbleModel.CallNote: return callNoteForm
            case MessageBubbleModel.NudgeNote: return nudgeForm
            case MessageBubbleModel.Regular: return regularForm
            default: return noticeForm
            }
        }
    }

    Component {
        id: callNoteForm
        CallNote { model: bubble.model; colors: bubble.colors }
    }

    Component {
        id: nudgeForm
        NudgeNoteLine { model: bubble.model; colors: bubble.colors }
    }

    Component {
        id: noticeForm
        NoticePill { text: bubble.model.noticeText; colors: bubble.colors }
    }

    Component {
        id: regularForm
        RegularBubble { model: bubble.model; colors: bubble.colors; windowWidth: bubble.windowWidth }
    }
}
