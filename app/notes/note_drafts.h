#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <map>

#include "models/note_doc.h"
#include "runtime/serial_queue.h"
#include "services/favorites/favorite_service.h"
#include "store/local_store.h"

// Notes whose last save failed after their page had closed: kept sealed
// beside the favorites, with the attachments no favorite holds yet, until a
// later opening saves them.
namespace velaro::app::notes {

using favorites::AccountPtr;

struct NoteDraft {
  QString itemId;  // empty for a note that had no favorite yet
  models::NoteDoc note;
  std::map<QString, QByteArray> files;
};

class NoteDrafts {
 public:
  explicit NoteDrafts(LocalStore& store) : store_(store) {}

  // Added to the account's kept drafts.
  QCoro::Task<void> keep(AccountPtr account, NoteDraft draft);
  // Saves each kept draft into the favorites, into the favorite it was of
  // when that is still there; those that fail again stay kept.
  struct Recovery {
    int saved = 0;
    int left = 0;
  };
  QCoro::Task<Recovery> recover(favorites::FavoriteService& favorites, AccountPtr account);

 private:
  QCoro::Task<QList<NoteDraft>> load(const AccountPtr& account);
  QCoro::Task<void> store(const AccountPtr& account, const QList<NoteDraft>& drafts);

  LocalStore& store_;
  // A keep and a recovery never interleave.
  SerialQueue queue_;
};

}  // namespace velaro::app::notes
