#pragma once

#include <QObject>
#include <QPointer>

#include "screens/backup/backup_page_services.h"
#include "screens/backup/backup_row_list_model.h"
#include "state/state_subscription.h"

namespace velaro::app {

// The backups a sub-account holds, one heading per source account with its
// backed-up chats under it; it follows the state, so a deleted backup or
// chat goes at once. Owned by its QML page.
class BackupRecordsModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(BackupRowListModel* rows READ rows CONSTANT)

 public:
  BackupRecordsModel(BackupPageServices services, AccountPtr account, QObject* parent = nullptr);

  bool empty() const { return rows_.rows().isEmpty(); }
  BackupRowListModel* rows() { return &rows_; }

  // A chat's row: its page in the pane.
  Q_INVOKABLE void openThread(const QString& backupId, const QString& peer);
  // A heading's delete button: asks first.
  Q_INVOKABLE void deleteBackup(const QString& backupId);
  // Back to the account page.
  Q_INVOKABLE void back();

 signals:
  void changed();

 private:
  void refresh();

  AppState& state_;
  UiHost& ui_;
  QPointer<HomeModel> home_;
  std::function<void(const QStringList&)> leave_;
  AccountPtr account_;
  BackupRowListModel rows_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app
