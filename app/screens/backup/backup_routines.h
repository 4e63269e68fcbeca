#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "state/app_state.h"
#include "ui/ui_host.h"

// The steps of the chat backup pages that hold no page state: which chats
// can be backed up, the search over a backed-up chat, the names of group
// senders, and the backup and deletions behind their questions.
namespace velaro::app {

// Its conversations, then its groups, that hold a message one could answer.
QList<ThreadPtr> backupableThreads(const models::SubAccount& account);
// The messages whose text or attachment's file name holds the trimmed
// search text, case folded; all of them for an empty one.
QList<models::Message> filterBackupMessages(const QList<models::Message>& messages, const QString& search);
// The friend's display name, else the first name a group of the account
// learnt for the SID, else "未知用户".
QString backupSenderName(const models::SubAccount& account, const QString& sid);

// What the routines need of the page that runs them; nothing is shown and
// no answer given once the page is gone.
struct BackupScreen {
  AppState& state;
  UiHost& ui;
  QPointer<QObject> page;
};

// Asks, then moves the chats into the target's backup and tells the outcome.
// true after a success, false after a failure, nullopt when not confirmed
// (onStart runs only after the confirmation).
QCoro::Task<std::optional<bool>> runBackup(BackupScreen screen, AccountPtr source, AccountPtr target,
                                           QList<ThreadPtr> chats, std::function<void()> onStart);
// Asks, then deletes one chat of a backup (the backup too with its last
// chat); true once deleted.
QCoro::Task<bool> deleteBackupThread(BackupScreen screen, AccountPtr account, QString backupId, QString peer);
// Asks, then deletes the whole backup.
QCoro::Task<void> deleteBackup(BackupScreen screen, AccountPtr account, QString backupId);

}  // namespace velaro::app
