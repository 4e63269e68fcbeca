import QtQuick
import Sorvani.App

// A pushed page of the favorites: the page of cards ("favorites"), and one
// favorite (("fav", id), ("fav", "new") for a new note): its note in the
// note editor, a text or link on the phone's text page, another kind on the
// page with what fits it.
Item {
    id: page
    required property ScreenPages screenPages
    required property MobilePages mobilePages
    required property HomeModel home
    property var key: []
    signal back()

    Loader {
        anchors.fill: parent
        sourceComponent: page.key[0] === "favorites" ? cardsPage
                       : page.screenPages.favoriteIsNote(page.key[1]) ? notePage : detailPage
    }
    Component {
        id: cardsPage
        FavoritesScreen {
            id: favorites
            model: page.mobilePages.newMobileFavorites(page.home, favorites)
            onBack: page.back()
        }
    }
    Component {
        id: notePage
        MobileNoteEditor {
            id: noteEditor
            model: page.screenPages.newFavoritePage(page.home, page.key[1], noteEditor)
            onBack: page.back()
        }
    }
    Component {
        id: detailPage
        Item {
            id: detailRoute
            readonly property FavoriteDetailModel model: page.screenPages.newFavoritePage(page.home, page.key[1], detailRoute)
            Loader {
                anchors.fill: parent
                sourceComponent: !detailRoute.model ? null
                               : ["text", "link"].includes(detailRoute.model.kind) ? textPage : otherPage
            }
            Component { id: textPage; MobileFavText { model: detailRoute.model; onBack: page.back() } }
            Component {
                id: otherPage
                Rectangle {
                    objectName: "mobile-favorite-detail"
                    color: AppTheme.desktopPanel
                    MobileAppBar { id: detailBar; width: parent.width; onBack: page.back() }
                    FavDetail {
                        anchors { left: parent.left; right: parent.right; top: detailBar.bottom; bottom: parent.bottom }
                        model: detailRoute.model
                    }
                }
            }
        }
    }
}
