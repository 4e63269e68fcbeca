#pragma once

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include "screens/backup/backup_page_services.h"
#include "screens/backup/backup_row_list_model.h"
#include "state/state_subscription.h"

namespace velaro::app {

// The page that moves chats of one sub-account into another account of
// the same identity: the target to choose, the chats to take (all of them
// at first) and the backup button. Owned by its QML page; a backup that
// ends after the page went touches nothing.
class BackupCreateModel : public QObject {
  Q_OBJECT
  // false: only the empty text shows.
  Q_PROPERTY(bool hasTargets READ hasTargets NOTIFY changed)
  Q_PROPERTY(bool hasChats READ hasChats NOTIFY changed)
  // "取消全选" when every chat is chosen, else "全选".
  Q_PROPERTY(QString selectAllLabel READ selectAllLabel NOTIFY changed)
  Q_PROPERTY(bool running READ running NOTIFY changed)
  Q_PROPERTY(bool canRun READ canRun NOTIFY changed)
  Q_PROPERTY(QString runLabel READ runLabel NOTIFY changed)
  Q_PROPERTY(BackupRowListModel* targets READ targets CONSTANT)
  Q_PROPERTY(BackupRowListModel* chats READ chats CONSTANT)

 public:
  BackupCreateModel(BackupPageServices services, AccountPtr source, QObject* parent = nullptr);

  bool hasTargets() const { return !targets_.rows().isEmpty(); }
  bool hasChats() const { return !chats_.rows().isEmpty(); }
  QString selectAllLabel() const;
  bool running() const { return running_; }
  bool canRun() const;
  QString runLabel() const;
  BackupRowListModel* targets() { return &targets_; }
  BackupRowListModel* chats() { return &chats_; }
  // The chosen chats in the order they were chosen.
  const QList<ThreadPtr>& selected() const { return selected_; }

  Q_INVOKABLE void chooseTarget(const QString& uid);
  // A click on a chat's row.
  Q_INVOKABLE void toggleChat(const QString& chatKey);
  // Its check box.
  Q_INVOKABLE void setChatChosen(const QString& chatKey, bool chosen);
  // The button beside "要备份的聊天".
  Q_INVOKABLE void toggleAll();
  // The "备份" button.
  Q_INVOKABLE void run();
  // Back to the account page.
  Q_INVOKABLE void back();

 signals:
  void changed();

 private:
  void refresh();
  bool allChosen() const;
  ThreadPtr chatOf(const QString& chatKey) const;
  QCoro::Task<void> runBackupNow();

  AppState& state_;
  UiHost& ui_;
  std::function<void(const QStringList&)> leave_;
  AccountPtr source_;
  AccountPtr target_;
  QList<ThreadPtr> offered_;
  QList<ThreadPtr> selected_;
  bool running_ = false;
  BackupRowListModel targets_;
  BackupRowListModel chats_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app
