#pragma once

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

#include "runtime/clock.h"
#include "services/favorites/favorite_service.h"
#include "services/favorites/note_pack.h"
#include "services/moments/moment_ports.h"
#include "services/moments/moment_service.h"

// Profile feeds: a friend asks ("feed_req", {"v":1}) and the device answers,
// at most once per 600 s to the same friend, with "feed": pointers to the
// content of the own moments that friend may see and to note packs of the
// public notes. Received feeds are cached per friend in the sub-account's
// sealed feeds file; their moments are fetched in the background, a note
// when it is opened. Owned by the application state, UI loop only.
namespace velaro::app::moments {

class FeedService {
 public:
  static constexpr qint64 kRequestGapS = 60;
  static constexpr qint64 kAnswerGapS = 600;
  // A blob with less life left than this is copied before it is offered.
  static constexpr qint64 kFreshS = 432'000;
  static constexpr qsizetype kMaxMoments = 30;
  static constexpr qsizetype kMaxNotes = 50;

  FeedService(std::unique_ptr<MomentPorts> ports, MomentService& moments, favorites::FavoriteService& favorites,
              Clock& clock);

  // A failed read is logged, and the feeds are then never written over during this run.
  QCoro::Task<void> load(AccountPtr account);
  // Asks the friend for its feed, at most once a minute; never fails.
  QCoro::Task<void> request(AccountPtr account, FriendPtr contact);
  QCoro::Task<bool> onRequest(AccountPtr account, FriendPtr contact, Inbound inner);
  QCoro::Task<void> answer(AccountPtr account, FriendPtr contact);
  QCoro::Task<bool> onFeed(AccountPtr account, FriendPtr contact, Inbound inner);
  QCoro::Task<favorites::UnpackedNote> openNote(models::FeedNote note);

 private:
  struct NotePointer {
    qint64 expires = 0;
    models::MomentPointer pointer;
    std::int64_t version = 0;
  };

  QCoro::Task<void> answerLogged(AccountPtr account, FriendPtr contact, QString key);
  QCoro::Task<std::optional<models::MomentPointer>> momentPointer(AccountPtr account, QString momentId);
  QCoro::Task<models::MomentPointer> notePointer(AccountPtr account, models::FavItem note);
  QCoro::Task<void> fetchAll(AccountPtr account, QString sid);
  QCoro::Task<void> save(AccountPtr account);

  std::unique_ptr<MomentPorts> ports_;
  MomentService& moments_;
  favorites::FavoriteService& favorites_;
  Clock& clock_;
  QHash<QString, qint64> answered_;   // uid/requester SID: seconds
  QHash<QString, qint64> requested_;  // uid/friend SID: seconds
  QHash<QString, NotePointer> notePointers_;  // by note id
  QSet<QString> loadFailed_;                  // uids
};

}  // namespace velaro::app::moments
