/*
 * Compares the friends a master account holds now with the objects recorded at the last load or
 * commit, and turns the difference into rows to write and delete. loaded fills the record, diff
 * reads it and hands back a FriendSave, and commit moves friends_ forward once the rows are
 * stored, so a failed save leaves friends_ as it was. A friend counts as unchanged when the same
 * object stands under its sid with no changed mark; the texts in json_ serve only the check for
 * changes that nobody marked.
 */
#include "store/saved_friends.h"

#include <utility>

#include "models/friends_json.h"
#include "runtime/log.h"

namespace velaro::app {
namespace {

QString friendJson(const models::Friend& contact) {
  return QString::fromUtf8(models::friendJsonText(contact));
}

template <class Map>
void dropEmpty(models::OrderedMap<QString, Map>& map) {
  // Collected first and removed afterwards, so that the map is not altered while the loop walks
  // it.
  QStringList empty;
  for (const auto& [uid, inner] : map) {
    if (inner.isEmpty()) empty.append(uid);
  }
  for (const QString& uid : empty) map.remove(uid);
}

}  // namespace

SavedFriends::SavedFriends(UnmarkedReport reportUnmarked) : reportUnmarked_(std::move(reportUnmarked)) {}

void SavedFriends::logUnmarked(const StateError& error) { relayLog(logErr(error)); }

void SavedFriends::loaded(const models::MasterAccount& master, bool verify) {
  for (const auto& sub : master.subs) {
    const QString& uid = sub->keys.uid;
    // Starts each listed uid from an empty map, so friends of an earlier load do not linger under
    // it.
    auto& saved = friends_.insertOrAssign(uid, {});
    for (const auto& contact : sub->friends) saved.insertOrAssign(contact->sid, contact);
    if (verify) {
      auto& texts = json_.insertOrAssign(uid, {});
      for (const auto& contact : sub->friends) texts.insertOrAssign(contact->sid, friendJson(*contact));
    }
  }
}

FriendSave SavedFriends::diff(const models::MasterAccount& master, bool verify) {
  models::OrderedMap<QString, const QList<std::shared_ptr<models::Friend>>*> current;
  for (const auto& sub : master.subs) current.insertOrAssign(sub->keys.uid, &sub->friends);
  // Both sides count: a uid only in friends_ gets its friends deleted, a uid only in master gets
  // them all written.
  QStringList uids;
  for (const auto& entry : friends_) uids.append(entry.first);
  for (const auto& entry : current) {
    if (!friends_.contains(entry.first)) uids.append(entry.first);
  }

  FriendSave save{.saved = this, .changes = {}, .written = {}, .verify = verify};
  QStringList mismatches;
  const models::OrderedMap<QString, std::shared_ptr<models::Friend>> none;
  const QList<std::shared_ptr<models::Friend>> noFriends;
  for (const QString& uid : uids) {
    const auto* savedFound = friends_.find(uid);
    const auto& saved = savedFound ? *savedFound : none;
    const auto* const* listFound = current.find(uid);
    const auto& list = listFound ? **listFound : noFriends;
    FriendChanges change{.uid = uid, .upserts = {}, .deletes = {}};
    // Lists mostly keep the order in which they were written: matched by
    // position first, so that an unchanged list costs no hashing.
    auto cursor = saved.begin();
    bool inStep = true;
    for (const auto& contact : list) {
      const std::shared_ptr<models::Friend>* written = nullptr;
      if (inStep && cursor != saved.end() && cursor->first == contact->sid) {
        written = &cursor->second;
        ++cursor;
      } else {
        // After the first mismatch the cursor is no use, and the rest is looked up by sid. Saved
        // a, b, c against a, c: a matches by position, c meets b and is found by lookup, and the
        // set below then shows b missing.
        inStep = false;
        written = saved.find(contact->sid);
      }
      std::optional<QString> json;
      // The pointers are compared, not the contents: a new object under a known sid is written
      // even without a mark.
      if (contact->changed || !written || *written != contact) {
        json = friendJson(*contact);
      } else if (verify) {
        QString now = friendJson(*contact);
        auto& recorded = json_[uid];
        if (const QString* before = recorded.find(contact->sid)) {
          if (*before != now) {
            mismatches.append(contact->sid + " [" + changedKeys(*before, now).join(", ") + "]");
            json = std::move(now);
          }
        } else {
          // No text yet, as when verify was off at the last write: the present text becomes the
          // baseline and nothing is written.
          recorded.insertOrAssign(contact->sid, now);
        }
      }
      if (json) {
        change.upserts.append({.sid = contact->sid, .json = *json});
        save.written.append({.uid = uid, .contact = contact, .json = *json});
      }
    }
    if (inStep) {
      // Whatever the list did not reach is gone from it.
      for (; cursor != saved.end(); ++cursor) change.deletes.append(cursor->first);
    } else {
      QSet<QString> present;
      present.reserve(list.size());
      for (const auto& contact : list) present.insert(contact->sid);
      for (const auto& entry : saved) {
        if (!present.contains(entry.first)) change.deletes.append(entry.first);
      }
    }
    if (!change.upserts.isEmpty() || !change.deletes.isEmpty()) save.changes.append(std::move(change));
  }
  // Cleared now and not in commit, so that a mark set while the database save runs survives for
  // the next diff.
  for (const WrittenFriend& entry : save.written) entry.contact->changed = false;
  if (!mismatches.isEmpty()) {
    reportUnmarked_(StateError("friend changed without markChanged(): " + mismatches.join("; ")));
  }
  return save;
}

QStringList SavedFriends::changedKeys(const QString& oldJson, const QString& newJson) {
  const std::optional<models::Json> a = models::parseJson(oldJson.toUtf8());
  const std::optional<models::Json> b = models::parseJson(newJson.toUtf8());
  const models::Json empty = models::Json::object();
  const models::Json& before = a && a->is_object() ? *a : empty;
  const models::Json& after = b && b->is_object() ? *b : empty;
  // A missing key reads as null: a=1, b=null against a=2 reports a alone.
  const auto valueText = [](const models::Json& object, const std::string& key) {
    const auto found = object.find(key);
    return found == object.end() ? std::string("null") : found->dump();
  };
  QStringList keys;
  for (const auto& [key, value] : before.items()) {
    if (value.dump() != valueText(after, key)) keys.append(QString::fromStdString(key));
  }
  for (const auto& [key, value] : after.items()) {
    if (!before.contains(key) && value.dump() != "null") keys.append(QString::fromStdString(key));
  }
  return keys;
}

void FriendSave::commit() {
  for (const FriendChanges& change : changes) {
    auto& savedFriends = saved->friends_[change.uid];
    auto& savedJson = saved->json_[change.uid];
    for (const QString& sid : change.deletes) {
      savedFriends.remove(sid);
      savedJson.remove(sid);
    }
  }
  for (const WrittenFriend& entry : written) {
    saved->friends_[entry.uid].insertOrAssign(entry.contact->sid, entry.contact);
    if (verify) saved->json_[entry.uid].insertOrAssign(entry.contact->sid, entry.json);
  }
  // The lookups with [] above can leave maps without entries, in json_ even when verify is off.
  dropEmpty(saved->friends_);
  dropEmpty(saved->json_);
}

void FriendSave::rollback() {
  // Deletions need nothing here: their sids are still in friends_, so the next diff finds them
  // missing again.
  for (const WrittenFriend& entry : written) entry.contact->markChanged();
}

}  // namespace velaro::app
