/*
 * Keeps each open database in dbs_, which openDb fills and db() looks up, so openDb has to run
 * before the methods that need rows. Friends are stored apart from the state: saveState takes them
 * as row changes, and loadState joins them back into each sub-account's JSON. Group saves and
 * deletes go through a queue keyed per group before applyBatch writes them. The legacy imports
 * turn sealed files into rows and remove a tracked file only after its import, so a failed one can
 * be tried again.
 */
#include <set>
#include <utility>

#include "models/json_error.h"
#include "runtime/errors.h"
#include "runtime/log.h"
#include "store/file_name_hash.h"
#include "store/local_store.h"
#include "store/store_folders.h"

// The identity database: the state row, one row per friend and one per
// group, in the core's encrypted database; and the conversion of the sealed
// files of earlier versions into rows.
namespace velaro::app {
namespace {

const QString stateDbName = QStringLiteral("state.db");
const QString legacyStateName = QStringLiteral("state.bin");

QString jsonText(const Json& json) { return QString::fromUtf8(models::jsonBytes(json)); }

Json parseObject(const QString& text) {
  std::optional<Json> parsed = models::parseJson(text.toUtf8());
  if (!parsed || !parsed->is_object()) {
    throw models::JsonError(models::JsonError::Kind::type, "not a JSON object");
  }
  return std::move(*parsed);
}

// The empty list is static because a reference is returned and has to outlive the call.
const Json& listAt(const Json& object, const char* key) {
  static const Json none = Json::array();
  const Json* value = models::presentValue(object, key);
  return value ? models::requireArray(*value) : none;
}

QString requiredText(const Json& object, const char* key) {
  const Json* value = models::presentValue(models::requireObject(object), key);
  if (!value) throw models::JsonError(models::JsonError::Kind::type, "missing key", key);
  return models::textOf(*value);
}

// Line feeds keep the parts apart: "a" with "bc" and "ab" with "c" give different keys.
QString groupQueueKey(const QString& identity, const QString& uid, const QString& gid) {
  return "group\n" + identity + "\n" + uid + "\n" + gid;
}

// The hash cannot be turned back into ids, so importLegacyGroups computes this name for each
// tracked group and looks the folder's files up by it.
QString legacyGroupName(const TrackedGroup& group) {
  return "grp_" + fileNameHash(group.uid + "\n" + group.gid) + ".bin";
}

}  // namespace

QCoro::Task<void> LocalStore::openDb(QString identity, SecretBytes secret) {
  if (dbs_.contains(identity)) co_return;
  const QString path = writeFile(identity, stateDbName);
  // Temporaries stay out of co_await expressions: GCC 12 destroys them twice.
  QCoro::Task<LocalDb> opening = app::openDb({.seed = std::move(secret), .path = path});
  LocalDb opened = co_await std::move(opening);
  // Deleted, or opened by another call, while this one waited for the core.
  checkLive(identity);
  // try_emplace keeps an entry that another call put in first, so references from db() stay valid;
  // this handle is then dropped.
  dbs_.try_emplace(identity, std::move(opened));
}

// The reference points into dbs_ and lasts only as long as the entry; after a wait, look it up
// again.
LocalDb& LocalStore::db(const QString& identity) {
  checkLive(identity);
  const auto found = dbs_.find(identity);
  if (found == dbs_.end()) throw StateError("local db not open");
  return found->second;
}

// The JSON should list friendSids and leave the friends themselves to the changes: loadState
// overwrites any "friends" it finds in a sub-account.
QCoro::Task<void> LocalStore::saveState(QString identity, Json json, QList<FriendChanges> changes) {
  LocalDb& handle = db(identity);
  QCoro::Task<void> saving = handle.saveState({.state_json = jsonText(json), .friend_changes = std::move(changes)});
  co_await std::move(saving);
}

// Whatever the source, friends come back inside their sub-account. inDb is false for legacy JSON
// that was not imported, because no database was open or the import failed. With neither a row nor
// a legacy file the result is nullopt.
QCoro::Task<std::optional<LoadedState>> LocalStore::loadState(QString identity, SecretBytes localKey) {
  std::optional<QString> text;
  const auto found = dbs_.find(identity);
  const bool hasDb = found != dbs_.end();
  if (hasDb) text = co_await found->second.state();
  const QString legacy = file(identity, legacyStateName);

  if (!text) {
    if (!pathExists(legacy)) co_return std::nullopt;
    Json legacyJson = openJsonFile(legacy, localKey, "state\n" + identity);
    if (!legacyJson.is_object()) throw models::JsonError(models::JsonError::Kind::type, "not a JSON object");
    if (!hasDb) co_return LoadedState{.inDb = false, .json = std::move(legacyJson)};
    try {
      // The import gets its own copy, since legacyJson is returned below whether it succeeds or
      // not.
      QCoro::Task<void> importing = importLegacyState(identity, legacyJson);
      co_await std::move(importing);
      removeFile(legacy);
    } catch (const std::exception& failure) {
      relayLog("import legacy state failed: " + logErr(failure));
      co_return LoadedState{.inDb = false, .json = std::move(legacyJson)};
    }
    co_return LoadedState{.inDb = true, .json = std::move(legacyJson)};
  }

  // A state row outranks the legacy file, which may have outlived an import cut short before the
  // removal.
  removeFile(legacy);
  Json json = parseObject(*text);
  if (Json* subs = json.contains("subs") ? &json["subs"] : nullptr; subs && !subs->is_null()) {
    models::requireArray(*subs);
    for (Json& sub : *subs) {
      const QString uid = requiredText(sub, "uid");
      QCoro::Task<QList<FriendRow>> reading = db(identity).friends({.sub_uid = uid});
      const QList<FriendRow> rows = co_await std::move(reading);
      QHash<QString, QString> rowJson;
      for (const FriendRow& row : rows) rowJson.insert(row.sid, row.json);
      Json friends = Json::array();
      // friendSids sets both order and selection: sids b, a, c with rows for a, b, d give b, a.
      // The list is erased only after this loop, which walks a reference into it.
      for (const Json& sid : listAt(sub, "friendSids")) {
        const auto row = rowJson.constFind(models::textOf(sid));
        if (row != rowJson.cend()) friends.push_back(parseObject(*row));
      }
      sub.erase("friendSids");
      sub["friends"] = std::move(friends);
    }
  }
  co_return LoadedState{.inDb = true, .json = std::move(json)};
}

// The reverse of the join in loadState: {"uid":"u","friends":[{"sid":"x"}]} becomes
// {"uid":"u","friendSids":["x"]} plus an upsert of x under u. A missing uid or sid throws before
// anything is written.
QCoro::Task<void> LocalStore::importLegacyState(QString identity, Json legacy) {
  Json out = std::move(legacy);
  QList<FriendChanges> changes;
  if (Json* subs = out.contains("subs") ? &out["subs"] : nullptr; subs && !subs->is_null()) {
    models::requireArray(*subs);
    for (Json& sub : *subs) {
      FriendChanges change{.uid = requiredText(sub, "uid"), .upserts = {}, .deletes = {}};
      Json sids = Json::array();
      for (const Json& contact : listAt(sub, "friends")) {
        const QString sid = requiredText(contact, "sid");
        change.upserts.append({.sid = sid, .json = jsonText(contact)});
        sids.push_back(models::textToJson(sid));
      }
      sub.erase("friends");
      sub["friendSids"] = std::move(sids);
      changes.append(std::move(change));
    }
  }
  co_await saveState(std::move(identity), std::move(out), std::move(changes));
}

QCoro::Task<void> LocalStore::applyBatch(QString identity, QString uid, DbBatch batch) {
  LocalDb& handle = db(identity);
  QCoro::Task<void> applying = handle.apply({.sub_uid = std::move(uid), .batch = std::move(batch)});
  co_await std::move(applying);
}

QCoro::Task<void> LocalStore::saveGroup(QString identity, QString uid, QString gid, QByteArray mls, Json meta) {
  // Called for its checks alone: a database that is not open throws before anything is queued.
  db(identity);
  DbBatch batch;
  batch.group_upserts.append({.gid = gid, .mls = std::move(mls), .meta = jsonText(meta)});
  QCoro::Task<void> saving = queueGroupBatch(identity, uid, gid, std::move(batch));
  co_await std::move(saving);
}

QCoro::Task<void> LocalStore::deleteGroup(QString identity, QString uid, QString gid) {
  // Unlike saveGroup, this does nothing, without an error, when the identity is deleted or its
  // database not open.
  if (deleted_.contains(identity) || !dbs_.contains(identity)) co_return;
  DbBatch batch;
  batch.group_deletes.append(gid);
  QCoro::Task<void> deleting = queueGroupBatch(identity, uid, gid, std::move(batch));
  co_await std::move(deleting);
}

// Not a coroutine, so the references are used up before it returns. The lambda holds copies, and
// applyBatch takes its parameters by value, so a write that starts later does not depend on the
// caller's strings.
QCoro::Task<void> LocalStore::queueGroupBatch(const QString& identity, const QString& uid, const QString& gid,
                                              DbBatch batch) {
  return queued(groupQueueKey(identity, uid, gid),
                [this, identity, uid, batch] { return applyBatch(identity, uid, batch); });
}

QCoro::Task<std::map<QString, StoredGroup>> LocalStore::loadGroups(QString identity, QString uid) {
  LocalDb& handle = db(identity);
  QCoro::Task<QList<GroupRow>> reading = handle.groups({.sub_uid = uid});
  const QList<GroupRow> rows = co_await std::move(reading);
  std::map<QString, StoredGroup> groups;
  for (const GroupRow& row : rows) groups.insert_or_assign(row.gid, StoredGroup{parseObject(row.meta), row.mls});
  co_return groups;
}

// A group is tracked by uid and gid together: with (a, 1) tracked and rows (a, 1), (a, 2), (b, 1),
// the last two go.
QCoro::Task<void> LocalStore::dropUntrackedGroups(QString identity, QList<TrackedGroup> tracked) {
  LocalDb& handle = db(identity);
  std::set<std::pair<QString, QString>> keep;
  for (const TrackedGroup& group : tracked) keep.emplace(group.uid, group.gid);
  const QList<GroupIdRow> rows = co_await handle.groupIds();
  // A batch serves one sub-account, so gids are collected per uid. A failing batch leaves the
  // earlier ones applied.
  QList<std::pair<QString, QList<QString>>> drops;
  for (const GroupIdRow& row : rows) {
    if (keep.contains({row.sub_uid, row.gid})) continue;
    auto list = std::find_if(drops.begin(), drops.end(), [&](const auto& entry) { return entry.first == row.sub_uid; });
    if (list == drops.end()) list = drops.insert(drops.end(), {row.sub_uid, {}});
    list->second.append(row.gid);
  }
  for (const auto& [uid, gids] : drops) {
    DbBatch batch;
    batch.group_deletes = gids;
    QCoro::Task<void> deleting = applyBatch(identity, uid, std::move(batch));
    co_await std::move(deleting);
  }
}

QCoro::Task<void> LocalStore::importLegacyGroups(QString identity, SecretBytes localKey,
                                                 QList<TrackedGroup> tracked) {
  const QString folder = identityDir(identity);
  if (!pathExists(folder)) co_return;
  // Checked up front: inside the loop a missing database would only be logged, and files of
  // untracked groups would still be removed.
  db(identity);
  QHash<QString, TrackedGroup> names;
  for (const TrackedGroup& group : tracked) names.insert(legacyGroupName(group), group);
  for (const QString& name : plainFilesIn(folder)) {
    if (!name.startsWith("grp_")) continue;
    const QString path = folder + "/" + name;
    try {
      if (const auto group = names.constFind(name); group != names.cend()) {
        QCoro::Task<void> importing = importLegacyGroup(identity, path, localKey, *group);
        co_await std::move(importing);
      }
      // Also reached for a group that already has a row and for an untracked one, whose file goes
      // unread. A failed import skips this, so its file stays for the next call.
      removeFile(path);
    } catch (const std::exception& failure) {
      relayLog("import legacy group failed: " + logErr(failure));
    }
  }
}

// Splits the sealed JSON: the base64url text under "mls" becomes the row's bytes, the remaining
// keys its meta.
GroupRow LocalStore::legacyGroupRow(const QString& path, const SecretBytes& localKey, const TrackedGroup& group) {
  Json meta = openJsonFile(path, localKey, "group\n" + group.uid + "\n" + group.gid);
  if (!meta.is_object()) throw models::JsonError(models::JsonError::Kind::type, "not a JSON object");
  const Json* mls = models::presentValue(meta, "mls");
  if (!mls) throw models::JsonError(models::JsonError::Kind::type, "missing key", "mls");
  QByteArray state = models::bytesFromBase64Url(*mls);
  meta.erase("mls");
  return {.gid = group.gid, .mls = std::move(state), .meta = jsonText(meta)};
}

// The key reference survives the waits because importLegacyGroups keeps the key in its own frame
// while awaiting this.
QCoro::Task<void> LocalStore::importLegacyGroup(QString identity, QString path, const SecretBytes& localKey,
                                                TrackedGroup group) {
  QCoro::Task<std::optional<GroupRow>> reading = db(identity).group({.sub_uid = group.uid, .gid = group.gid});
  // An existing row may be newer than the file, so it is not overwritten.
  if (co_await std::move(reading)) co_return;
  DbBatch batch;
  batch.group_upserts.append(legacyGroupRow(path, localKey, group));
  QCoro::Task<void> applying = applyBatch(identity, group.uid, std::move(batch));
  co_await std::move(applying);
}

}  // namespace velaro::app
