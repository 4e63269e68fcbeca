/*
 * Builds the view models for moments pages, friend feeds, moment tiles and a read-only feed note.
 * Apart from newFeedNote, the factories start with momentPageServices, which checks what they
 * depend on and bundles the shared services. Where a key or sid names a moment or friend, it is
 * then looked up in the current account. A failed check or lookup ends in nullptr before any model
 * is allocated; otherwise the new model goes to handTo together with its page. openedFeedNote_ is
 * shared state: the bundle carries it to the models, and newFeedNote later searches it by key.
 */
#include "root/application_root.h"

#include <QPointer>

#include "favorites/favorite_actions.h"
#include "mobile/moments/moment_tiles_model.h"
#include "mobile/pickers/contact_pick_model.h"
#include "runtime/errors.h"
#include "screens/favorites/note_editor_model.h"
#include "screens/home/home_model.h"
#include "screens/moments/friend_feed_model.h"
#include "screens/moments/moment_composer_model.h"
#include "screens/moments/moment_detail_model.h"
#include "screens/moments/moment_notices_model.h"
#include "screens/moments/moments_pane_model.h"
#include "services/favorites/note_pack.h"
#include "services/moments/moment_service.h"

namespace velaro::app {
namespace {

// Scans the account's friends and gives nullptr for an unknown sid, so callers must test the
// result before using the contact.
FriendPtr homeFriendOf(const models::SubAccount& account, const QString& sid) {
  for (const FriendPtr& contact : account.friends) {
    if (contact->sid == sid) return contact;
  }
  return nullptr;
}

// The result points into account.moments, so use it at once and don't keep it across a change to
// that container. A moment whose id matches but which MomentService::alive rejects counts as not
// found.
const models::Moment* aliveMoment(const models::SubAccount& account, const QString& id) {
  for (const models::Moment& moment : account.moments) {
    if (moment.id == id && moments::MomentService::alive(account, moment)) return &moment;
  }
  return nullptr;
}

}  // namespace

// A value here proves that state_, its current account, the HomeModel and the window host all
// exist, which is why callers dereference state_->current() without testing it again. A null or
// wrongly typed home fails the cast and yields nullopt.
std::optional<MomentPageServices> ApplicationRoot::momentPageServices(QObject* home) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  auto* windowUi = dynamic_cast<WindowUiHost*>(ui_);
  if (!state_ || !state_->current() || !homeModel || !windowUi) return std::nullopt;
  return MomentPageServices{.state = *state_,
                            .ui = *windowUi,
                            .clock = *clock_,
                            .home = *homeModel,
                            .picker = filePicker_,
                            .browser = browser_,
                            .feedNote = openedFeedNote_,
                            .viewer = mediaViewers(),
                            .camera = &camera()};
}

MomentsPaneModel* ApplicationRoot::newMoments(QObject* home, QObject* page) {
  const std::optional<MomentPageServices> services = momentPageServices(home);
  if (!services || !page) return nullptr;
  return handTo(new MomentsPaneModel(*services, *reporter_, state_->current()), page);
}

// Returns a plain QObject because the key picks between three unrelated model types. The size test
// must come first, since key[0] and key[1] are read without further checks.
QObject* ApplicationRoot::newMomentPage(QObject* home, const QStringList& key, QObject* page) {
  const std::optional<MomentPageServices> services = momentPageServices(home);
  if (!services || !page || key.size() != 2) return nullptr;
  const AccountPtr account = state_->current();
  if (key == QStringList{QStringLiteral("moments"), QStringLiteral("compose")})
    return handTo(new MomentComposerModel(*services, account), page);
  if (key == QStringList{QStringLiteral("moments"), QStringLiteral("notices")})
    return handTo(new MomentNoticesModel(*services, account), page);
  // {"moment", "m7"} opens m7 if it is alive, while {"moments", "m7"} matches neither fixed key
  // above and ends as nullptr.
  const models::Moment* moment = key[0] == u"moment" ? aliveMoment(*account, key[1]) : nullptr;
  return moment ? handTo(new MomentDetailModel(*services, *reporter_, account, *moment), page) : nullptr;
}

FriendFeedModel* ApplicationRoot::newFriendFeed(QObject* home, const QString& sid, QObject* page) {
  const std::optional<MomentPageServices> services = momentPageServices(home);
  if (!services || !page) return nullptr;
  const FriendPtr contact = homeFriendOf(*state_->current(), sid);
  return contact ? handTo(new FriendFeedModel(*services, state_->current(), contact), page) : nullptr;
}

FriendFeedListModel* ApplicationRoot::newFriendFeedList(QObject* home, const QStringList& key, QObject* page) {
  const std::optional<MomentPageServices> services = momentPageServices(home);
  if (!services || !page || key.size() != 2) return nullptr;
  const FriendPtr contact = homeFriendOf(*state_->current(), key[1]);
  if (!contact) return nullptr;
  // Only "friend-notes" selects notes: {"friend-notes", "s1"} gives true, and any other first
  // element gives false rather than a refusal.
  const bool notes = key[0] == u"friend-notes";
  return handTo(new FriendFeedListModel(*services, state_->current(), contact, notes), page);
}


// Does its own checks instead of calling momentPageServices: it needs noteDrafts_ and an opened
// note for the key, but no WindowUiHost.
NoteEditorModel* ApplicationRoot::newFeedNote(QObject* home, const QStringList& key, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  const favorites::UnpackedNote* opened = openedFeedNote_.find(key);
  if (!state_ || !state_->current() || !homeModel || !page || !noteDrafts_ || !opened) return nullptr;
  const AccountPtr account = state_->current();
  // The loader and the favorite action below work from this copy, so neither depends on the entry
  // that find returned.
  const favorites::NoteFiles files = opened->files;
  // The loader serves files from memory by name. As it is a coroutine, the StateError for an
  // unknown name reaches whoever awaits the task.
  notes::NoteOpening opening{
      .account = account,
      .readOnlyNote = opened->note,
      .loadFile = [files](QString name) -> QCoro::Task<QByteArray> {
        const auto found = files.find(name);
        if (found == files.end()) throw StateError(QStringLiteral("missing file"));
        co_return found->second;
      }};
  auto session = std::make_shared<notes::NoteEditorSession>(state_->favorites(), *clock_, *noteDrafts_,
                                                            std::move(opening));
  // Must run before the std::move below, which leaves session empty.
  openNotes_.add(session);
  // Its "收藏" keeps the note as it came, reporting to the page while it is there.
  auto favorite = [&state = *state_, &ui = *ui_, screen = QPointer<QObject>(page), account,
                   pack = favorites::packNote(opened->note, files)]() {
    // The pack was made once, when the lambda was created, so each run favorites the same content.
    // state and ui are held by reference and must outlive the editor, whereas screen turns null
    // when the page is destroyed.
    return favorites::favoriteNotePack({.state = state, .ui = ui, .screen = screen}, account, pack);
  };
  auto* editor = new NoteEditorModel(favoritePageServices(*homeModel), filePicker_, std::move(session), favorite);
  equipNoteEditor(*editor);
  return handTo(editor, page);
}

// Accepts three key shapes: {"moments"} for the timeline, {"moment", id} for one live moment, and
// {"friend-moments", sid} for a known friend. Anything else, such as {"moments", "x"}, gives
// nullptr.
MomentTilesModel* ApplicationRoot::newMomentTiles(QObject* home, const QStringList& key, QObject* page) {
  const std::optional<MomentPageServices> services = momentPageServices(home);
  if (!services || !page || key.isEmpty()) return nullptr;
  const AccountPtr account = state_->current();
  MomentTilesModel::Source source;
  if (key == QStringList{QStringLiteral("moments")}) {
    source.kind = MomentTilesModel::Source::timeline;
  } else if (key.size() == 2 && key[0] == u"moment") {
    const models::Moment* moment = aliveMoment(*account, key[1]);
    if (!moment) return nullptr;
    // Passes the id and author on instead of the pointer, which is only good while account.moments
    // stays unchanged.
    source = {.kind = MomentTilesModel::Source::one, .id = moment->id, .author = moment->author};
  } else if (key.size() == 2 && key[0] == u"friend-moments" && homeFriendOf(*account, key[1])) {
    // The friend lookup in the condition only proves that the sid is known; the source carries the
    // sid itself. An unknown friend falls through to the refusal below.
    source = {.kind = MomentTilesModel::Source::friendFeed, .id = key[1]};
  } else {
    return nullptr;
  }
  return handTo(new MomentTilesModel(*services, *reporter_, account, std::move(source)), page);
}

// Makes the same model as the {"moments", "compose"} key, but in its mobilePage form and with a
// contact picker supplied.
MomentComposerModel* ApplicationRoot::newMobileMomentComposer(QObject* home, QObject* page) {
  const std::optional<MomentPageServices> services = momentPageServices(home);
  if (!services || !page) return nullptr;
  // Binds to the window host itself, not to the local services bundle, so the picker can still use
  // it after this function returns.
  WindowUiHost& ui = services->ui;
  ContactPicker phonePicker = [&ui](ContactPickRequest request) { return pickContacts(ui, std::move(request)); };
  return handTo(new MomentComposerModel(*services, state_->current(), MomentComposerModel::Form::mobilePage,
                                        std::move(phonePicker)),
                page);
}

}  // namespace velaro::app
