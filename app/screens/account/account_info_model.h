#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include "screens/account/account_pages.h"
#include "state/state_subscription.h"

namespace velaro::app {

// The account information page of one sub-account: avatar, username,
// nickname and note with their editors, the counts of the blacklist and the
// backed-up messages, and closing or deleting the account on this device.
// Owned by its QML page; what resumes after the page went (a dialog answered
// late, a close that ended) touches nothing and shows nothing.
class AccountInfoModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString uid READ uid CONSTANT)
  Q_PROPERTY(QString username READ username NOTIFY changed)
  Q_PROPERTY(QVariantMap avatar READ avatar NOTIFY changed)
  // The nickname or note, "未设置" when empty.
  Q_PROPERTY(QString nicknameValue READ nicknameValue NOTIFY changed)
  Q_PROPERTY(QString noteValue READ noteValue NOTIFY changed)
  // "{p0}人" / "{p0}条"; empty at 0.
  Q_PROPERTY(QString blacklistValue READ blacklistValue NOTIFY changed)
  Q_PROPERTY(QString backupValue READ backupValue NOTIFY changed)
  Q_PROPERTY(QString favoritesValue READ favoritesValue NOTIFY changed)
  // The account card's note line: the note, "添加备注" when there is none.
  Q_PROPERTY(QString cardNote READ cardNote NOTIFY changed)

 public:
  AccountInfoModel(AccountPageServices services, AccountPtr account, QObject* parent = nullptr);

  QString uid() const { return account_->keys.uid; }
  QString username() const { return account_->username(); }
  QVariantMap avatar() const;
  QString nicknameValue() const;
  QString noteValue() const;
  QString blacklistValue() const;
  QString backupValue() const;
  QString favoritesValue() const;
  QString cardNote() const;
  const AccountPtr& account() const { return account_; }

  Q_INVOKABLE void editAvatar();
  Q_INVOKABLE void editNickname();
  Q_INVOKABLE void editNote();
  // The account card's quick editor of the same note.
  Q_INVOKABLE void editCardNote();
  Q_INVOKABLE void closeAccount();
  Q_INVOKABLE void deleteAccount();
  // The pages of other areas, by their pane keys.
  Q_INVOKABLE void openQr();
  Q_INVOKABLE void openInfo();
  Q_INVOKABLE void openBackupCreate();
  Q_INVOKABLE void openBackupRecords();

  QCoro::Task<void> editNicknameTask();
  QCoro::Task<void> editNoteTask();
  QCoro::Task<void> editCardNoteTask();
  QCoro::Task<void> closeTask();
  QCoro::Task<void> deleteTask();

 signals:
  void changed();
  // The account was closed or deleted: its page goes.
  void left();

 private:
  // Runs the close or delete behind the progress; on success the pane
  // returns to its placeholder.
  QCoro::Task<void> leave(QCoro::Task<void> action);
  QCoro::Task<void> askNote(QString title, QString hint);

  AppState& state_;
  UiHost& ui_;
  QPointer<HomeModel> home_;
  std::function<void(AccountPtr)> editAvatar_;
  AccountPtr account_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app
