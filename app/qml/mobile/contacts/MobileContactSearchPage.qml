import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's contact search: the field (focused at once) and "清空" in the
// bar, then the matching contacts and disconnected friends under their
// counted headings, or "没有匹配的联系人". "清空" on an empty field leaves.
Rectangle {
    id: page
    objectName: "mobile-contact-search"
    required property ScreenPages screenPages
    required property MobilePages mobilePages
    required property HomeModel home
    signal back()
    property ContactListModel model: mobilePages.newMobileContactSearch(home, page)
    // A disconnected friend's tap re-applies.
    property DisconnectedPageModel disconnected: screenPages.newDisconnectedPage(page)
    color: AppTheme.surface
    // Over the pages, as a pushed page is.
    MouseArea { anchors.fill: parent }

    Item {
        id: bar
        width: parent.width
        height: 56
        SearchBox {
            id: search
            objectName: "contact-search-field"
            anchors { left: parent.left; right: clear.left; verticalCenter: parent.verticalCenter; verticalCenterOffset: 4 }
            onTextChanged: if (page.model) page.model.search = text
            Component.onCompleted: focusField()
        }
        TextButton {
            id: clear
            objectName: "contact-search-clear"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: L10n.t("清空")
            onClicked: search.text === "" ? page.back() : search.text = ""
        }
    }

    EmptyState {
        objectName: "contact-search-empty"
        visible: !!page.model && page.model.noContacts && page.model.emptyText !== ""
        anchors { horizontalCenter: parent.horizontalCenter; top: bar.bottom; topMargin: 48 }
        text: page.model ? page.model.emptyText : ""
    }
    ListView {
        id: list
        objectName: "contact-search-rows"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        clip: true
        model: page.model
        onMovementStarted: page.forceActiveFocus()  // the keyboard goes
        delegate: Loader {
            id: cell
            required property int index
            required property var model
            objectName: "contact-search-" + cell.model.key.replace("\n", "-")
            width: ListView.view.width
            sourceComponent: cell.model.kind === "section" ? heading : person

            Component {
                id: heading
                SectionTitle { title: cell.model.title }
            }
            Component {
                id: person
                ListRow {
                    leading: ChatAvatar {
                        avatarRadius: 24
                        seed: cell.model.avatar.seed ?? ""
                        label: cell.model.avatar.label ?? ""
                        picked: cell.model.avatar.picked ?? ""
                        picture: cell.model.avatar.picture
                    }
                    title: cell.model.title
                    subtitle: cell.model.subtitle
                    trailingText: cell.model.time
                    onTapped: cell.model.kind === "disconnected" ? page.disconnected.reapply(cell.model.key.split("\n")[1])
                                                                 : page.model.open(cell.index)
                }
            }
        }
    }
}
