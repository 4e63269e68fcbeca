#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "bindings/db.h"
#include "models/accounts.h"
#include "models/ordered_map.h"
#include "runtime/errors.h"

// Which friend objects of one master identity were last written as database
// rows, and the rows a state save must change: friends that are new, replaced
// by another object or marked changed are written again, friends that are
// gone are deleted. AppState keeps one per identity and runs one save at a
// time: diff, the database save, then commit or rollback. Main thread only.
namespace velaro::app {

class SavedFriends;

// A friend written by one diff, with the JSON text of its row.
struct WrittenFriend {
  QString uid;
  std::shared_ptr<models::Friend> contact;
  QString json;
};

// The outcome of one diff: the rows to write, and what to remember once the
// database took them.
struct FriendSave {
  SavedFriends* saved;
  QList<FriendChanges> changes;  // one entry per uid with anything to write
  QList<WrittenFriend> written;  // in the order of the upserts
  bool verify;

  // The database took the changes.
  void commit();
  // The save failed: the next diff writes the same rows again.
  void rollback();
};

class SavedFriends {
 public:
  // Receives the report of friends that changed without being marked.
  using UnmarkedReport = std::function<void(const StateError&)>;

  explicit SavedFriends(UnmarkedReport reportUnmarked = logUnmarked);

  // Every friend of every sub-account counts as written as it is now.
  void loaded(const models::MasterAccount& master, bool verify);
  // The changes since the last commit; clears the changed marks of the
  // friends it writes. With verify, an unmarked friend whose JSON differs
  // from what was written is written too, and reported.
  FriendSave diff(const models::MasterAccount& master, bool verify);

  // The keys of two JSON objects whose values differ: a's keys in order,
  // then b's that a lacks.
  static QStringList changedKeys(const QString& oldJson, const QString& newJson);

 private:
  friend struct FriendSave;
  static void logUnmarked(const StateError& error);

  UnmarkedReport reportUnmarked_;
  models::OrderedMap<QString, models::OrderedMap<QString, std::shared_ptr<models::Friend>>> friends_;
  models::OrderedMap<QString, models::OrderedMap<QString, QString>> json_;  // filled only with verify
};

}  // namespace velaro::app
