import QtQuick
import Sorvani.App

// A friend's profile feed on the friend's page: "朋友圈" and "笔记" with
// their counts, each opening its list.
Column {
    id: section
    property FriendFeedModel model: null
    objectName: "friend-feed"
    width: parent ? parent.width : 0
    Repeater {
        model: section.model ? section.model.rows : []
        delegate: DesktopInfoRow {
            required property var modelData
            objectName: modelData.key
            icon: modelData.key === "friend-feed-moments" ? "🌅" : "📝"
            title: modelData.title
            value: modelData.value
            enabled: true
            onTapped: section.model.open(modelData.key)
        }
    }
}
