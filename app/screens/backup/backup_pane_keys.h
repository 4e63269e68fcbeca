#pragma once

#include <QStringList>

// The home's pane keys of the chat backup pages. The account page opens the
// first two for a sub-account of the current identity (its uid); the
// records page opens a backed-up chat by its backup's id and peer.
namespace velaro::app {

inline const QString kBackupCreateKind = QStringLiteral("backup-create");
inline const QString kBackupRecordsKind = QStringLiteral("backup-records");
inline const QString kBackupThreadKind = QStringLiteral("backup-thread");

inline QStringList backupCreateKey(const QString& uid) { return {kBackupCreateKind, uid}; }
inline QStringList backupRecordsKey(const QString& uid) { return {kBackupRecordsKind, uid}; }
inline QStringList backupThreadKey(const QString& backupId, const QString& peer) {
  return {kBackupThreadKind, backupId, peer};
}
// Where the create and records pages go back to.
inline QStringList accountPageKey() { return {QStringLiteral("settings"), QStringLiteral("account")}; }

}  // namespace velaro::app
