/*
 * Joins two steps by one key: the unpacked note goes into the holder first, then the home is sent
 * to that key, so the page finds its note waiting.
 */
#include "screens/favorites/received_note_viewer.h"

#include "notes/received_note_opening.h"

namespace velaro::app {

ReceivedNoteViewer::ReceivedNoteViewer(AppState& state, UiHost& ui, OpenedFeedNote& opened,
                                       std::function<HomeModel*()> home)
    : state_(state), ui_(ui), opened_(opened), home_(std::move(home)) {}

QCoro::Task<void> ReceivedNoteViewer::showNote(AccountPtr account, QString messageId, MediaInfo media,
                                               QPointer<QObject> screen) {
  AppState& state = state_;
  // Named first: GCC 12 destroys a lambda inside co_await twice, and this
  // one holds the account and the media.
  QCoro::Task<std::optional<favorites::UnpackedNote>> opening = notes::openReceivedNote(
      ui_, screen, [&state, account, media]() { return state.openMedia(account, media); });
  std::optional<favorites::UnpackedNote> note = co_await std::move(opening);
  // Asked for only after the wait, since the home can change while the note loads. No note, a
  // closed screen or no home ends here with nothing held.
  HomeModel* home = home_();
  if (!note || !screen || !home) co_return;
  const QStringList key{QStringLiteral("received-note"), messageId};
  opened_.hold(key, std::move(*note));
  home->open(key);
}

}  // namespace velaro::app
