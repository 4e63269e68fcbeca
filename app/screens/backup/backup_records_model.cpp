/*
 * Flattens an account's backups into one list, a heading row for each backup followed by its
 * chats, and passes the page's actions on. The constructor fills the list once; later the state
 * subscription calls refresh(), which builds the full list anew and leaves it to the keyed row
 * model to apply the differences. A deletion does not touch the rows itself: they follow at the
 * next refresh.
 */
#include "screens/backup/backup_records_model.h"

#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/backup/backup_pane_keys.h"
#include "screens/backup/backup_routines.h"

namespace velaro::app {
namespace {

// A source "Ann" with the note "work" gives "来自 Ann (work)", without a note "来自 Ann".
QString headingOf(const models::ChatBackup& backup) {
  const QString heading = t(QStringLiteral("来自 {p0}"), {{QStringLiteral("p0"), backup.sourceName}});
  return backup.sourceNote.isEmpty() ? heading : heading + QStringLiteral(" (") + backup.sourceNote + u')';
}

}  // namespace

BackupRecordsModel::BackupRecordsModel(BackupPageServices services, AccountPtr account, QObject* parent)
    : QObject(parent),
      state_(services.state),
      ui_(services.ui),
      home_(&services.home),
      leave_(std::move(services.leave)),
      account_(std::move(account)),
      subscription_(services.state, [this] { refresh(); }) {
  refresh();
}

void BackupRecordsModel::refresh() {
  QList<BackupRow> rows;
  for (const models::ChatBackup& backup : account_->backups) {
    rows.append({.key = QStringLiteral("backup-") + backup.id,
                 .kind = QStringLiteral("backup"),
                 .title = headingOf(backup),
                 .backupId = backup.id});
    for (const models::BackupThread& thread : backup.threads) {
      const QString title = thread.peerNote.isEmpty() ? thread.name : thread.peerNote;
      // The peer alone would not do as a key, as two backups can hold the same chat: peer p in
      // backups a and b gives "a/p" and "b/p".
      rows.append({.key = backup.id + u'/' + thread.peer,
                   .kind = QStringLiteral("thread"),
                   .title = title,
                   .subtitle = t(QStringLiteral("{p0} 条"), {{QStringLiteral("p0"), QString::number(thread.count)}}),
                   .avatar = {{QStringLiteral("seed"), thread.peer},
                              {QStringLiteral("label"), title},
                              {QStringLiteral("picked"), QString()}},
                   .backupId = backup.id,
                   .peer = thread.peer});
    }
  }
  rows_.setRows(std::move(rows));
  emit changed();
}

void BackupRecordsModel::openThread(const QString& backupId, const QString& peer) {
  // The QPointer turns null when the home is destroyed, and the click then does nothing.
  if (home_) home_->open(backupThreadKey(backupId, peer));
}

void BackupRecordsModel::deleteBackup(const QString& backupId) {
  startDetached(app::deleteBackup({.state = state_, .ui = ui_, .page = this}, account_, backupId),
                QStringLiteral("delete a chat backup"));
}

void BackupRecordsModel::back() {
  if (leave_) leave_(accountPageKey());
}

}  // namespace velaro::app

#include "moc_backup_records_model.cpp"
