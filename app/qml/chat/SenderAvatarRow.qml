import QtQuick

// A chat row's content with the sender's avatar in front, 8 apart and
// aligned to the top: only for a received message given an avatar.
Row {
    property Component avatar: null
    property bool outgoing: false
    spacing: avatarLoader.active ? 8 : 0
    Loader {
        id: avatarLoader
        objectName: "sender-avatar"
        active: parent.avatar !== null && !parent.outgoing
        visible: active
        sourceComponent: parent.avatar
    }
}
