/*
 * Seals a sub-account's JSON into one file per kind, and reads or deletes it again. The kind and
 * the uid give both the file name and the label handed to the cipher, so saving and loading must
 * derive them the same way. Saves and deletes run through queuedNow under the file's path; loading
 * reads the file directly.
 */
#include "models/json_error.h"
#include "store/file_name_hash.h"
#include "store/local_store.h"
#include "store/store_folders.h"

// The sealed JSON files of a sub-account, one per kind, in the identity
// folder; each save replaces the whole file through its write queue.
namespace velaro::app {
namespace {

// For moments and uid u1 the file name is mom_, the hash of u1 and .bin, and the label is moments,
// a newline and u1. Changing a prefix cuts off files already written.
struct SideFileKind {
  const char* namePrefix;
  const char* labelPrefix;
};

SideFileKind kindOf(SideFile file) {
  switch (file) {
    case SideFile::moments:
      return {"mom_", "moments\n"};
    case SideFile::feeds:
      return {"feed_", "feeds\n"};
    case SideFile::favorites:
      return {"fav_", "favorites\n"};
    case SideFile::avatars:
      return {"ava_", "avatars\n"};
    case SideFile::stickers:
      return {"sticker_", "stickers\n"};
    case SideFile::unsentTexts:
      return {"unsent_", "unsent texts\n"};
    case SideFile::composerDrafts:
      return {"draft_", "composer drafts\n"};
    case SideFile::noteDrafts:
      return {"notedraft_", "note drafts\n"};
    case SideFile::groupCalls:
      return {"gcall_", "group calls\n"};
  }
  // The switch has no default, so a new kind needs its own case; reaching this point is undefined
  // behaviour.
  Q_UNREACHABLE();
}

QString sideFileLabel(SideFile file, const QString& uid) { return kindOf(file).labelPrefix + uid; }

// The item folder that goes with a side file when it is deleted.
std::optional<ItemFolder> itemFolderOf(SideFile file) {
  if (file == SideFile::favorites) return ItemFolder::favorites;
  if (file == SideFile::stickers) return ItemFolder::stickers;
  return std::nullopt;
}

}  // namespace

QString LocalStore::sideFileName(SideFile file, const QString& uid) {
  return kindOf(file).namePrefix + fileNameHash(uid) + ".bin";
}

Json LocalStore::openJsonFile(const QString& path, const SecretBytes& key, const QString& label) {
  std::optional<Json> parsed = models::parseJson(cipher_.open(key, label, files_.read(path)));
  if (!parsed) throw models::JsonError(models::JsonError::Kind::format, "not UTF-8 JSON");
  return std::move(*parsed);
}

QCoro::Task<void> LocalStore::saveSideFile(SideFile kind, QString identity, QString uid, const SecretBytes& key,
                                           const Json& json) {
  const QString path = writeFile(identity, sideFileName(kind, uid));
  // Sealed before the first wait, while the caller's key and json references still hold; the
  // queued lambda owns copies of the path and the bytes.
  const QByteArray sealed = cipher_.seal(key, sideFileLabel(kind, uid), models::jsonBytes(json));
  QCoro::Task<void> writing = queuedNow(path, [this, path, sealed] { atomicWrite(path, sealed); });
  co_await std::move(writing);
}

QCoro::Task<std::optional<Json>> LocalStore::loadSideFile(SideFile kind, QString identity, QString uid,
                                                          const SecretBytes& key) {
  const QString path = file(identity, sideFileName(kind, uid));
  // No file is an ordinary answer, not an error; content that is no JSON object throws.
  if (!pathExists(path)) co_return std::nullopt;
  Json json = openJsonFile(path, key, sideFileLabel(kind, uid));
  if (!json.is_object()) throw models::JsonError(models::JsonError::Kind::type, "not a JSON object");
  co_return json;
}

QCoro::Task<void> LocalStore::deleteSideFile(SideFile kind, QString identity, QString uid) {
  const QString path = file(identity, sideFileName(kind, uid));
  QCoro::Task<void> deleting = queuedNow(path, [path] { removeFile(path); });
  co_await std::move(deleting);
  // Reached only when deleting the file went through. identity and uid are taken by value because
  // they are needed after the wait.
  if (const auto folder = itemFolderOf(kind)) removeFolder(itemDir(*folder, identity, uid));
}

}  // namespace velaro::app
