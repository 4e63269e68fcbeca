/*
 * Builds the models for the favorites list, the phone's favorites screen and the page of a single
 * favorite, which is either a note editor or a detail view. The id "new" stands for a note that
 * does not exist yet, and both favoriteIsNote and newFavoritePage treat it that way. Note editors
 * work through a session that is also registered in openNotes_. Voice support and, on the phone,
 * sheets and camera are added after construction and before the model goes to handTo.
 */
#include "root/application_root.h"

#include "screens/favorites/favorite_detail_model.h"
#include "screens/favorites/favorite_list_model.h"
#include "screens/favorites/note_editor_model.h"
#include "screens/home/home_model.h"
#include "screens/kit/window_ui_host.h"

namespace velaro::app {
namespace {

// The result points into the account's own list, so it is valid only while that list is unchanged.
// Copy the item if it must last longer.
const models::FavItem* favoriteOfAccount(const models::SubAccount& account, const QString& id) {
  for (const models::FavItem& item : account.favorites) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

}  // namespace

FavoritePageServices ApplicationRoot::favoritePageServices(HomeModel& home) {
  // The save callback captures this, so the root has to outlive the pages that hold it.
  return {.state = *state_,
          .ui = *ui_,
          .clock = *clock_,
          .home = home,
          .clipboard = clipboard_,
          .browser = browser_,
          .pickSaveTarget = [this](QString name) { return saveDialog_.chooseFile(std::move(name)); },
          .viewer = mediaViewers()};
}

// Voice is set for all editors; sheets and camera only when the presentation is Mobile and the
// host is a WindowUiHost. The early return leaves a desktop editor with voice alone.
void ApplicationRoot::equipNoteEditor(NoteEditorModel& editor) {
  editor.keepVoice(std::make_unique<PaneVoice>(*clock_, *channels_));
  auto* windowUi = dynamic_cast<WindowUiHost*>(ui_);
  if (presentation_ != Mobile || !windowUi) return;
  editor.usePhoneSheets(
      [windowUi](QList<SheetOption> options) { return chooseOption(*windowUi, std::move(options), true); },
      &camera());
}

FavoritesScreenServices ApplicationRoot::favoritesScreenServices(HomeModel& home) {
  return {.state = *state_,
          .ui = *ui_,
          .clock = *clock_,
          .home = home,
          .shows = {.viewer = mediaViewers(), .albums = albumPages_.get(), .locations = locationViewer()},
          // No share sheet here: the file opens in the program the system gives it to.
          .handFileOn = [this](QString path) -> QCoro::Task<void> {
            co_await browser_.openExternal(QUrl::fromLocalFile(path));
          }};
}

FavoritesScreenModel* ApplicationRoot::newMobileFavorites(QObject* home, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current() || !homeModel || !page) return nullptr;
  auto* screen = new FavoritesScreenModel(favoritesScreenServices(*homeModel), state_->current(), false);
  screen->keepVoice(std::make_unique<PaneVoice>(*clock_, *channels_));
  return handTo(screen, page);
}

FavoriteListModel* ApplicationRoot::newFavorites(QObject* home, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current() || !homeModel || !page) return nullptr;
  return handTo(new FavoriteListModel(*state_, *ui_, *clock_, *homeModel, state_->current(), noteDrafts_.get()), page);
}

// Answers whether an id opens as a note, by the same test newFavoritePage uses. An unknown id or a
// missing account gives false.
bool ApplicationRoot::favoriteIsNote(const QString& id) const {
  if (id == u"new") return true;
  const models::FavItem* item = state_ && state_->current() ? favoriteOfAccount(*state_->current(), id) : nullptr;
  return item && item->kind == models::FavKind::note;
}

// noteDrafts_ is required even for favorites that are not notes, because the check comes before
// the kind is known.
QObject* ApplicationRoot::newFavoritePage(QObject* home, const QString& id, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current() || !homeModel || !page || !noteDrafts_) return nullptr;
  const AccountPtr account = state_->current();
  FavoritePageServices services = favoritePageServices(*homeModel);
  const models::FavItem* item = favoriteOfAccount(*account, id);
  // After this line item can be null only when the id is "new". The next condition relies on that:
  // it tests for "new" first and so never reads the kind through a null pointer.
  if (id != u"new" && !item) return nullptr;
  if (id == u"new" || item->kind == models::FavKind::note) {
    // Stays empty when no stored item was found, so the session opens without one. Otherwise it
    // holds a copy that no longer depends on the favorites list.
    std::optional<models::FavItem> saved;
    if (item) saved = *item;
    auto session = std::make_shared<notes::NoteEditorSession>(state_->favorites(), *clock_, *noteDrafts_,
                                                              notes::NoteOpening{.account = account, .item = saved});
    // Must come before the editor is built: the session pointer is moved into the editor there,
    // and afterwards this local would be null.
    openNotes_.add(session);
    auto* editor = new NoteEditorModel(std::move(services), filePicker_, std::move(session));
    equipNoteEditor(*editor);
    return handTo(editor, page);
  }
  QList<MapOpener> openers;
  // The list of map openers stays empty for a favorite without a location.
  if (item->loc) openers = mapOpeners(*item->loc, state_->periphery().locationSettings(), browser_);
  auto* detail = new FavoriteDetailModel(std::move(services), account, *item, std::move(openers));
  detail->keepVoice(std::make_unique<PaneVoice>(*clock_, *channels_));
  return handTo(detail, page);
}

}  // namespace velaro::app
