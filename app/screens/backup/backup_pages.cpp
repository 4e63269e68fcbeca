/*
 * Turns a pane key into the view model of a backup page, looking only at the sub-accounts of the
 * current identity. A create or records key carries the account's uid, while a thread key carries
 * a backup id and a peer, so its account is found by searching the accounts' backups. The new
 * model gets no parent here, so the caller has to take it over.
 */
#include "screens/backup/backup_pages.h"

#include "screens/backup/backup_create_model.h"
#include "screens/backup/backup_pane_keys.h"
#include "screens/backup/backup_records_model.h"
#include "screens/backup/backup_thread_model.h"

namespace velaro::app {
namespace {

QList<AccountPtr> currentAccounts(const AppState& state) {
  return state.current() ? state.current()->master().subs : QList<AccountPtr>{};
}

AccountPtr accountOf(const AppState& state, const QString& uid) {
  for (const AccountPtr& account : currentAccounts(state)) {
    if (account->keys.uid == uid) return account;
  }
  return nullptr;
}

QObject* threadPage(BackupPageServices services, const QString& backupId, const QString& peer) {
  for (const AccountPtr& account : currentAccounts(services.state)) {
    for (const models::ChatBackup& backup : account->backups) {
      if (backup.id != backupId) continue;
      for (const models::BackupThread& thread : backup.threads) {
        // The model copies what it needs out of the thread, so it keeps no reference into the
        // account's list.
        if (thread.peer == peer) return new BackupThreadModel(services, account, backupId, thread);
      }
    }
  }
  return nullptr;
}

}  // namespace

QObject* makeBackupPage(BackupPageServices services, const QStringList& key) {
  // The size is tested first, as key[0] must not be read on an empty list.
  if (key.size() == 3 && key[0] == kBackupThreadKind) return threadPage(services, key[1], key[2]);
  if (key.size() != 2) return nullptr;
  const AccountPtr account = accountOf(services.state, key[1]);
  if (!account) return nullptr;
  if (key[0] == kBackupCreateKind) return new BackupCreateModel(services, account);
  if (key[0] == kBackupRecordsKind) return new BackupRecordsModel(services, account);
  return nullptr;
}

}  // namespace velaro::app
