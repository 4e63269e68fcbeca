#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <coroutine>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "bindings/db.h"
#include "bindings/local_db.h"
#include "bindings/secret_bytes.h"
#include "models/json_codec.h"
#include "models/message_records.h"
#include "models/older_records.h"
#include "runtime/serial_queue.h"
#include "store/file_io.h"
#include "store/local_cipher.h"
#include "store/log_summary.h"

// Everything the application keeps on disk, one folder per master identity
// below the application's data folder: the encrypted database, the sealed
// message logs, the sealed side files and item files of the sub-accounts and
// the blob cache. Owned by AppState for the life of the process, main thread
// only; writes still queued when an identity is deleted fail on their own.
//
// Every file that holds user data is sealed with a caller's key under a label
// that names its place, so a file moved elsewhere does not open. Keys are
// never kept: each call takes the key it needs, and functions that take a key
// by reference are done with it before they return their task. Whole files are
// replaced through a ".tmp" file and a rename; writes of one file run one after
// another in its queue.
namespace velaro::app {

using models::Json;

// The identity's state as the JSON readers take it, each sub-account object
// with its "friends" inline. inDb: it came from (or went into) the database.
struct LoadedState {
  bool inDb = false;
  Json json;
};

// One group row: its metadata object and its MLS state.
struct StoredGroup {
  Json meta;
  QByteArray mls;
};

// A group that a sub-account of the state lists.
struct TrackedGroup {
  QString uid;
  QString gid;
  bool operator==(const TrackedGroup&) const = default;
};

// What a thread needs of its message log at start-up: the key records that
// the log's summary names, and the rest of the log to read a page at a time,
// newest first, when it is needed.
struct LoadedLog {
  QList<models::PlacedRecord> key;
  std::unique_ptr<models::OlderRecords> older;
};

// The sealed JSON files of a sub-account, one of each.
enum class SideFile { moments, feeds, favorites, avatars, stickers, unsentTexts, composerDrafts, noteDrafts, groupCalls };

// The folders of a sub-account that hold one file per item, named by their
// owner (the favorite, sticker and outbox services).
enum class ItemFolder { favorites, stickers, outbox };

class LogNames;

// When an appended message line must be on the device: before its append
// completes, or by the next flushLogs (a line whose loss a later delivery of
// the same message makes good, since that delivery is acknowledged only
// after the flush).
enum class LogFlush { now, later };

class LocalStore {
 public:
  // A conversation's message log: its identity, account and conversation.
  struct LogKey {
    QString identity;
    QString account;
    QString conversation;
    bool operator==(const LogKey&) const = default;
    friend size_t qHash(const LogKey& key, size_t seed) {
      return qHashMulti(seed, key.identity, key.account, key.conversation);
    }
  };

  // A store rooted at the folder; nothing is created or tested yet.
  explicit LocalStore(QString root, FileIo& files = diskFileIo());
  LocalStore(const LocalStore&) = delete;
  LocalStore& operator=(const LocalStore&) = delete;

  // A store in the platform's application data folder.
  static QCoro::Task<std::unique_ptr<LocalStore>> openAt();

  const QString& root() const { return root_; }
  // The folder of everything of an identity (not created).
  QString identityDir(const QString& identity) const;

  // Identities. A deleted identity refuses every write with the state error
  // "identity deleted" until it is reopened; the mark lives in memory only.
  QCoro::Task<void> deleteIdentity(QString identity);
  void reopenIdentity(const QString& identity);
  // Moves the identity's folder, as it is and with its database closed, to
  // a folder of its own below "kept_aside", so that a new one can start in
  // its place; returns where it went, or "" when there was no folder. A
  // failure leaves it where it was.
  QCoro::Task<QString> keepIdentityAside(QString identity);

  // Scratch folders below the root (not created); the clear calls delete them.
  // Plaintext no longer goes below the root (see store/private_temp.h):
  // these are where earlier versions left it.
  QString mediaTempDir() const;
  QString outboxTempDir() const;
  QCoro::Task<void> clearMediaTemp();
  QCoro::Task<void> clearOutboxTemp();

  // Message logs: one sealed record per line, per (account, conversation),
  // sealed with the thread's history key.
  QCoro::Task<void> appendMessage(QString identity, QString account, QString conversation, const SecretBytes& key,
                                  const Json& record, LogFlush flush = LogFlush::now);
  // The same line for the message's record, written without its Json. The
  // application appends every message it shows, so this append has no
  // coroutine frame of its own: it is awaited as a task is (done once its
  // line is on the device, throwing what went wrong), or turned into one.
  class LineAppend;
  LineAppend appendMessage(const QString& identity, const QString& account, const QString& conversation,
                           const SecretBytes& key, const models::Message& message,
                           LogFlush flush = LogFlush::now);
  // Flushes the lines appended for later to the device, each log's in its
  // write queue after the appends queued before. Answers the logs whose lines
  // since their last flush may be lost: their flush failed, now or before,
  // and they hold what they held until a rewrite or deletion of the log.
  QCoro::Task<QList<LogKey>> flushLogs();
  // The records in file order; empty when there is no log. Lines that do not
  // open are skipped and counted; a log none of whose complete lines opens
  // fails with the last line's error (it was sealed under another key). A log
  // that cannot be read fails with a FileError, and the next rewrite keeps the
  // unreadable file aside instead of replacing it.
  QCoro::Task<QList<Json>> loadMessages(QString identity, QString account, QString conversation,
                                        const SecretBytes& key);
  // The same records as opened text, for a thread to read when it is first
  // used; a line whose text is not a JSON object's is skipped as well.
  QCoro::Task<models::MessageRecords> loadMessageRecords(QString identity, QString account, QString conversation,
                                                         const SecretBytes& key);
  // The log's summary, checked against the log first: the lines appended
  // since it was written are added to it, and one that is missing, does not
  // open or no longer fits the log is made anew from the whole log, which
  // fails as loadMessages does. The older records are read through the
  // store's file seam; a rewrite expects its thread to have read them all.
  QCoro::Task<LoadedLog> loadLog(QString identity, QString account, QString conversation, const SecretBytes& key);
  // Writes the log's summary when it changed since it was written; nothing
  // for a log this process has not loaded, appended to or rewritten.
  QCoro::Task<void> saveLogSummary(QString identity, QString account, QString conversation, const SecretBytes& key);
  QCoro::Task<void> rewriteMessages(QString identity, QString account, QString conversation, const SecretBytes& key,
                                    const QList<Json>& records);
  QCoro::Task<void> deleteConversation(QString identity, QString account, QString conversation);

  // The identity database, opened once per identity with the 64-byte master
  // seed (wiped when the call is done with it).
  QCoro::Task<void> openDb(QString identity, SecretBytes secret);
  // The state row and the friend changes in one transaction.
  QCoro::Task<void> saveState(QString identity, Json json, QList<FriendChanges> changes);
  // None for an identity that has neither a state row nor a legacy state
  // file. A legacy file is imported into an open database and then deleted.
  QCoro::Task<std::optional<LoadedState>> loadState(QString identity, SecretBytes localKey);
  QCoro::Task<void> saveGroup(QString identity, QString uid, QString gid, QByteArray mls, Json meta);
  // Nothing when the identity is deleted or has no database.
  QCoro::Task<void> deleteGroup(QString identity, QString uid, QString gid);
  QCoro::Task<std::map<QString, StoredGroup>> loadGroups(QString identity, QString uid);
  // Deletes every group row that no tracked group names.
  QCoro::Task<void> dropUntrackedGroups(QString identity, QList<TrackedGroup> tracked);
  // Moves the legacy group files of tracked groups into rows and deletes
  // them; files of untracked groups are deleted unread.
  QCoro::Task<void> importLegacyGroups(QString identity, SecretBytes localKey, QList<TrackedGroup> tracked);

  // Side files: one sealed JSON object each; loads give none for a missing
  // file. Deleting the favorites or the stickers deletes their item folder.
  // saveMoments, loadFavorites, deleteAvatars and their kin are these three
  // with the file's kind.
  QCoro::Task<void> saveSideFile(SideFile file, QString identity, QString uid, const SecretBytes& key,
                                 const Json& json);
  QCoro::Task<std::optional<Json>> loadSideFile(SideFile file, QString identity, QString uid,
                                                const SecretBytes& key);
  QCoro::Task<void> deleteSideFile(SideFile file, QString identity, QString uid);

  // Item files, named by their owner: saveFavFile, loadStickerFile,
  // outboxPath, dropUntrackedOutboxFiles and their kin are these with the
  // folder. A name that is empty, "." or "..", or
  // holds "/", "\" or NUL is refused with a state error before anything is
  // touched, so no name places a file outside its folder. Loading a missing
  // item file is a FileError.
  QCoro::Task<void> saveItemFile(ItemFolder folder, QString identity, QString uid, QString name,
                                 const SecretBytes& key, const QByteArray& bytes);
  QCoro::Task<QByteArray> loadItemFile(ItemFolder folder, QString identity, QString uid, QString name,
                                       const SecretBytes& key);
  QCoro::Task<void> deleteItemFile(ItemFolder folder, QString identity, QString uid, QString name);
  // The path of an item (nothing created).
  QString itemPath(ItemFolder folder, const QString& identity, const QString& uid, const QString& name) const;
  QString itemDir(ItemFolder folder, const QString& identity, const QString& uid) const;
  // Deletes the plain files of the folder whose names are not in the set (the
  // outbox list stays); nothing when the folder does not exist.
  QCoro::Task<void> dropUntrackedItemFiles(ItemFolder folder, QString identity, QString uid, QSet<QString> names);

  // The raw bytes of a favorite file (a copy of a cached blob), or none.
  QCoro::Task<std::optional<QByteArray>> loadFavBlob(QString identity, QString uid, QString name);
  // Copies a cached blob, as it is, into the favorites folder; the state
  // error "blob not cached" when there is none.
  QCoro::Task<void> copyBlobToFav(QString identity, QString uid, QString blobId, QString name);

  // The media outbox list of a sub-account: a sealed JSON array of entry
  // objects, empty when missing.
  QCoro::Task<void> saveOutbox(QString identity, QString uid, const SecretBytes& key, const QList<Json>& entries);
  QCoro::Task<QList<Json>> loadOutbox(QString identity, QString uid, const SecretBytes& key);
  QCoro::Task<void> deleteOutboxDir(QString identity, QString uid);

  // The blob cache of an identity: the blobs' bytes as downloaded, unsealed
  // (they are encrypted already), one file per blob id.
  QString blobDir(const QString& identity) const;
  QString blobPath(const QString& identity, const QString& blobId) const;
  QCoro::Task<QString> saveBlob(QString identity, QString blobId, QByteArray bytes);
  QCoro::Task<std::optional<QByteArray>> loadBlob(QString identity, QString blobId);
  QCoro::Task<bool> hasBlob(QString identity, QString blobId);
  QCoro::Task<void> deleteBlob(QString identity, QString blobId);
  // Moves the file into the cache; a file that cannot be renamed there (on
  // another volume) is copied and then deleted.
  QCoro::Task<void> adoptBlob(QString identity, QString blobId, QString sourcePath);

 private:
  // The state error "identity deleted" for a deleted identity.
  void checkLive(const QString& identity) const;
  QString file(const QString& identity, const QString& name) const;
  // After the live check, with the identity folder created.
  QString writeFile(const QString& identity, const QString& name);
  // Runs the step in the write queue of the key; the caller sees only its own
  // step's failure.
  QCoro::Task<void> queued(QString key, std::function<QCoro::Task<void>()> step);
  // The same for a step that runs at once.
  QCoro::Task<void> queuedNow(QString key, std::function<void()> step);
  // Replaces the whole file through "<path>.tmp": a failure leaves it as it was.
  void atomicWrite(const QString& path, QByteArrayView bytes);
  // Copies to "<path>.part" and renames it into place; a failure removes the
  // part when it can.
  void copyInto(const QString& source, const QString& target);
  // The JSON in a sealed file; strict UTF-8.
  Json openJsonFile(const QString& path, const SecretBytes& key, const QString& label);

  QString convName(const QString& account, const QString& conversation) const;
  // Reads a message log and opens each line into the records, first handing
  // its text to keep, which throws for a record it cannot use; such lines are
  // skipped and counted.
  models::MessageRecords readLog(const QString& identity, const QString& account, const QString& conversation,
                                 const SecretBytes& key, const std::function<void(QByteArrayView)>& keep);
  // The whole file of a log; a log that cannot be read is marked.
  QByteArray readWholeLog(const QString& path);
  // The summary of the whole lines of a stretch of a log, placed from its
  // start. A whole log none of whose complete lines opens fails.
  LogSummary sumUp(QByteArrayView text, const SecretBytes& key, const QString& label, bool whole);
  // The summary beside the log, when there is one that opens and fits it.
  std::optional<LogSummary> readSummary(const QString& path, const SecretBytes& key, const QString& label,
                                        qint64 logSize, const QString& logPath);
  // The file-name hash of an identity id or a log's name, remembered: every
  // append needs both.
  const QString& remembered(const QString& text) const;
  // Lines for one log appended with one flush to the device; every append of
  // the batch awaits it, in the order they came, and sees its failure.
  struct LogBatch {
    QByteArray lines;
    // Its records, placed in the lines.
    LogSummary summary;
    qsizetype lastLineAt = 0;
    // Whether one of its appends wants its line on the device at once.
    bool flush = false;
    // Once it was written or failed: an append awaited later is done at once.
    bool written = false;
    LineAppend* first = nullptr;
    LineAppend* last = nullptr;
    std::exception_ptr failure;
    // Empty again for the next batch of its write step, keeping the room
    // its lines and records took unless that is large.
    void reuse();
  };
  // The step in a log's write queue that writes its appends: first the batch
  // of the turn it was queued in, then, without waiting a turn, each batch
  // that the appends it answered opened.
  struct LogWriter {
    LogKey key;
    // The batch that appends join, written next.
    std::shared_ptr<LogBatch> next;
    // A written batch whose appends are answered, for the next one: appends
    // awaited one after the other make a batch each.
    std::shared_ptr<LogBatch> spare;
    // Appends go to it until it ends or another step is queued for the log,
    // so steps keep their order.
    bool open = true;
    // The count of logs that had stopped waiting for a flush when its log
    // last began to wait: while the count stays, it waits still.
    quint64 waitingSince = 0;
  };
  // The path and sealing label of a conversation's log, remembered: every
  // append needs both, and they never change. Its latest write step beside.
  struct LogPlace {
    LogKey key;
    QString path;
    QString label;
    std::shared_ptr<LogWriter> writer;
  };
  LogPlace& logPlace(const QString& identity, const QString& account, const QString& conversation);
  // Whether the log has a write step that appends still go to.
  static bool writing(const LogPlace& place);
  // Seals the record's text into the next batch of its log, after the live
  // check: the append awaits what this gives.
  LineAppend appendRecord(const QString& identity, const QString& account, const QString& conversation,
                          const SecretBytes& key, QByteArray plaintext, models::KeyRole role, LogFlush flush);
  // The batch the sealed record's line went into, with a write step queued
  // for it when the log has none.
  std::shared_ptr<LogBatch> batchWithLine(LogPlace& place, const QByteArray& sealed, QByteArray plaintext,
                                          models::KeyRole role, LogFlush flush);
  QCoro::Task<void> writeLog(QString path, std::shared_ptr<LogWriter> writer);
  void writeBatch(const QString& path, LogWriter& writer, LogBatch& batch);
  // The log's summary follows the batch written from `start`.
  void summedUp(const QString& path, qint64 start, LogBatch& batch);
  // The log changed in a way its summary cannot follow.
  void forgetSummary(const QString& path);
  // Later appends of the log go to a new write step, queued behind what is
  // queued now.
  void closeWriter(const QString& path);
  // The log's file held open for appending, opened when it is not.
  LineFile& openLog(const QString& path);
  // Closes the log before anything replaces, moves or removes its file.
  // A log whose lines wait for a flush is flushed as it closes.
  void closeLog(const QString& path);
  void closeLogsIn(const QString& folder);
  QCoro::Task<void> flushLog(QString path);
  // The log's lines waiting for a flush are flushed, or the log is lost.
  void flushOpenLog(const QString& path, LineFile& file);
  // The log now holds only lines on the device, or nothing.
  void forgetUnflushed(const QString& path);
  // A log that could not be read is renamed aside before it is replaced.
  void keepUnreadableAside(const QString& path);

  LocalDb& db(const QString& identity);
  QCoro::Task<void> applyBatch(QString identity, QString uid, DbBatch batch);
  // In the write queue of the group's rows, so they reach the database in call order.
  QCoro::Task<void> queueGroupBatch(const QString& identity, const QString& uid, const QString& gid, DbBatch batch);
  QCoro::Task<void> importLegacyState(QString identity, Json legacy);
  QCoro::Task<void> importLegacyGroup(QString identity, QString path, const SecretBytes& localKey,
                                      TrackedGroup group);
  // The row of a legacy group file: its metadata without "mls", and the MLS
  // state that "mls" held.
  GroupRow legacyGroupRow(const QString& path, const SecretBytes& localKey, const TrackedGroup& group);

  static QString sideFileName(SideFile file, const QString& uid);
  static QString itemLabel(ItemFolder folder, const QString& uid, const QString& name);
  // After the name and live checks, with the item folder created.
  QString itemWriteFile(ItemFolder folder, const QString& identity, const QString& uid, const QString& name);

  QString root_;
  FileIo& files_;
  CoreLocalCipher cipher_;
  QSet<QString> deleted_;
  KeyedQueue queues_;
  std::map<QString, LocalDb> dbs_;
  // Shared with the logs' pages that threads hold.
  std::shared_ptr<QSet<QString>> unreadableLogs_ = std::make_shared<QSet<QString>>();
  // The summary of each log (by its path) as this process last wrote or read
  // the log, and whether the file beside it is older; none while the file
  // changed in a way the store could not follow.
  struct KnownSummary {
    std::optional<LogSummary> summary = LogSummary();
    bool changed = false;
  };
  std::unordered_map<QString, KnownSummary> summaries_;
  // The entry of the log last summed up, while it is in summaries_.
  std::pair<const QString, KnownSummary>* lastSummary_ = nullptr;
  // The names (message ids and media addresses) of the records of each log,
  // by the log's path, read when a thread first looks one up in the part of
  // its log it has not read; the logs' pages share them.
  std::unordered_map<QString, std::shared_ptr<LogNames>> logNames_;
  // The open write step of each log that has one.
  QHash<QString, std::shared_ptr<LogWriter>> openWriters_;
  // The logs held open, each with the turn of its last use: the least
  // recently used is closed when more are needed.
  struct OpenLog {
    std::unique_ptr<LineFile> file;
    quint64 lastUse = 0;
  };
  std::unordered_map<QString, OpenLog> openLogs_;
  // The logs, by path, with lines appended for a later flush, and those
  // whose flush failed.
  QHash<QString, LogKey> unflushedLogs_;
  QHash<QString, LogKey> lostLogs_;
  // How many times logs stopped waiting for a flush (from 1), which spares a
  // write step the lookup of its log among them after each batch.
  quint64 logsNoLongerUnflushed_ = 1;
  quint64 logUses_ = 0;
  // The log last used of those held open, until any of them is closed.
  std::pair<const QString, OpenLog>* lastLog_ = nullptr;
  mutable QHash<QString, QString> nameHashes_;
  QHash<LogKey, LogPlace> logPlaces_;
  // The place last used, until the next is remembered.
  LogPlace* lastPlace_ = nullptr;
};

class LocalStore::LineAppend {
 public:
  // Moved only before it is awaited: an awaiting append is found through it.
  LineAppend(LineAppend&&) noexcept = default;
  LineAppend& operator=(LineAppend&&) = delete;

  bool await_ready() const noexcept;
  void await_suspend(std::coroutine_handle<> waiting);
  void await_resume() const;
  // A task that awaits it, for a caller that keeps its appends as tasks.
  operator QCoro::Task<void>() &&;

 private:
  friend class LocalStore;
  explicit LineAppend(std::shared_ptr<LogBatch> batch) : batch_(std::move(batch)) {}
  explicit LineAppend(std::exception_ptr failure) : failure_(std::move(failure)) {}

  std::shared_ptr<LogBatch> batch_;
  // What failed before the line joined a batch.
  std::exception_ptr failure_;
  std::coroutine_handle<> waiting_;
  LineAppend* next_ = nullptr;
};

}  // namespace velaro::app
