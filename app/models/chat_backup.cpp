/*
 * Maps a chat backup and its threads to and from JSON, and adds up the backed-up messages. The
 * backup's table reaches the threads through their codec, which in turn uses the thread table. The
 * resulting JSON holds the backup's key, so it is as secret as the key itself.
 */
#include "models/chat_backup.h"

#include <numeric>

#include "models/json_keys.h"

namespace velaro::app::models {

namespace {

// The loaded messages have no key here: a thread read back starts with them unset, while its count
// is still known.
constexpr auto backupThreadKeys = std::tuple{
    key<Required>("peer", &BackupThread::peer),       key<Always>("name", &BackupThread::name),
    key<Always>("note", &BackupThread::peerNote),     key<Always>("count", &BackupThread::count),
    key<WhenNotEmpty>("blobs", &BackupThread::blobs),
};

Json backupThreadToJson(const BackupThread& thread) { return writeObject(thread, backupThreadKeys); }
BackupThread backupThreadFromJson(const Json& json) {
  return readObject<BackupThread>(json, backupThreadKeys);
}

}  // namespace

template <>
struct Codec<BackupThread> : FunctionCodec<BackupThread, backupThreadToJson, backupThreadFromJson> {};

namespace {

constexpr auto backupKeys = std::tuple{
    key<Required>("id", &ChatBackup::id),
    key<Required>("sourceUid", &ChatBackup::sourceUid),
    key<Required>("sourceSid", &ChatBackup::sourceSid),
    key<Always>("sourceName", &ChatBackup::sourceName),
    key<Always>("sourceNote", &ChatBackup::sourceNote),
    key<Required>("key", &ChatBackup::key),
    key<Required>("updatedAt", &ChatBackup::updatedAt),
    key<Always>("threads", &ChatBackup::threads),
    key<WhenPresent>("moving", &ChatBackup::moving),
};

}  // namespace

// Sums the stored thread counts, so no message log has to be loaded; no threads give 0. The 64-bit
// start value keeps the running sum from being narrowed to int.
std::int64_t ChatBackup::count() const {
  return std::accumulate(threads.begin(), threads.end(), std::int64_t{0},
                         [](std::int64_t sum, const BackupThread& thread) { return sum + thread.count; });
}

Json backupToJson(const ChatBackup& backup) { return writeObject(backup, backupKeys); }
ChatBackup backupFromJson(const Json& json) { return readObject<ChatBackup>(json, backupKeys); }

}  // namespace velaro::app::models
