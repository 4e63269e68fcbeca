import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App

// The phone's contacts tab: the account's card, the recovery requests, the
// strips of the newest friend requests and of disconnected friends (three
// cards each, "更多" for their pages), then the contacts by name or most
// recently added first. Once the card has scrolled away, the bar's island
// stands for it.
Item {
    id: tab
    objectName: "mobile-contacts"
    required property ScreenPages screenPages
    required property MobilePages mobilePages
    required property HomeModel homeModel
    property ContactListModel model: mobilePages.newMobileContacts(homeModel, tab)
    // What a card opens: a request's answer, a disconnected friend's re-apply.
    property RequestsPageModel requests: screenPages.newRequestsPage(tab)
    property DisconnectedPageModel disconnected: screenPages.newDisconnectedPage(tab)
    // The current account, as its card and the bar's island show it.
    property AccountInfoModel account: screenPages.newAccountInfo(homeModel, "", tab)
    readonly property bool islandShown: list.contentY - list.originY > 100

    ListView {
        id: list
        objectName: "mobile-contacts-rows"
        anchors.fill: parent
        clip: true
        model: tab.model
        bottomMargin: 80
        header: Loader {
            width: ListView.view ? ListView.view.width : 0
            active: !!tab.account
            sourceComponent: Item {
                implicitHeight: accountCard.height + 16
                AccountCard {
                    id: accountCard
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12; topMargin: 4 }
                    model: tab.account
                }
            }
        }
        footer: EmptyState {
            objectName: "mobile-contacts-empty"
            visible: tab.model && tab.model.noContacts
            height: visible ? implicitHeight : 0
            width: ListView.view ? ListView.view.width : 0
            text: tab.model ? tab.model.emptyText : ""
        }
        delegate: Loader {
            id: cell
            required property int index
            required property var model
            objectName: "mobile-contact-" + cell.model.key.replace("\n", "-")
            width: ListView.view.width
            sourceComponent: cell.model.kind === "section" ? heading : cell.model.kind === "cards" ? cards : person

            Component {
                id: heading
                SectionTitle {
                    title: cell.model.title
                    trailing: TextButton {
                        objectName: "mobile-contacts-heading-action"
                        visible: cell.model.action !== ""
                        text: cell.model.action
                        onClicked: tab.model.sectionAction(cell.index)
                    }
                }
            }
            Component {
                id: cards
                Item {
                    implicitHeight: 116
                    Row {
                        id: strip
                        x: 12
                        y: 4
                        width: parent.width - 24
                        spacing: 8
                        Repeater {
                            model: 3
                            delegate: Item {
                                required property int index
                                width: (strip.width - 16) / 3
                                height: 104
                                PeerCard {
                                    anchors.fill: parent
                                    visible: index < cell.model.cards.length
                                    entry: cell.model.cards[index] ?? ({})
                                    onTapped: cell.model.key === "cards\nrequests" ? tab.requests.open(entry.key)
                                                                                   : tab.disconnected.reapply(entry.key)
                                }
                            }
                        }
                    }
                }
            }
            Component {
                id: person
                ListRow {
                    objectName: "mobile-contact-row"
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
                    menuEntries: tab.model.menuEntries(cell.index)
                    onTapped: tab.model.open(cell.index)
                    onMenuChosen: (entry) => tab.model.chooseMenu(cell.index, entry)
                    hasSecondLineMark: cell.model.kind === "recovery"
                    secondLineMark: TextButton {
                        objectName: "mobile-contacts-confirm-recovery"
                        text: L10n.t("确认")
                        onClicked: tab.model.confirmRecovery(cell.index)
                    }
                }
            }
        }
    }
}
