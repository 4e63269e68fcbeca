#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QVariantList>

#include "screens/onboarding/account_fields.h"
#include "state/app_state.h"
#include "state/state_subscription.h"
#include "ui/ui_host.h"

namespace velaro::app {

// The open accounts of a master in switcher order: accounts of one user name
// together, groups by user name, the current account's group first and the
// current account first within it.
QList<AccountPtr> groupAccounts(QList<AccountPtr> accounts, const AccountPtr& current);

// The account switcher: the current identity's open accounts, with a check
// mark on the current one and unread counts on the others.
class AccountSwitcherModel : public QObject {
  Q_OBJECT
  // "未设置备注" for an empty note (then noteEmpty).
  Q_PROPERTY(QString identityNote READ identityNote NOTIFY changed)
  Q_PROPERTY(bool noteEmpty READ noteEmpty NOTIFY changed)
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

 public:
  explicit AccountSwitcherModel(AppState& state, QObject* parent = nullptr);

  QString identityNote() const;
  bool noteEmpty() const { return !state_.master() || state_.master()->note.isEmpty(); }
  // Each row: uid, username, name (the nickname, else the username), note,
  // current, unread (0 for the current one), avatar (the ChatAvatar
  // sources), and the framed group of accounts of one
  // user name it stands in: groupSize (1 for an account alone), groupFirst
  // and groupLast.
  QVariantList rows() const;
  Q_INVOKABLE void choose(int row);

 signals:
  void changed();

 private:
  QList<AccountPtr> accounts() const;

  AppState& state_;
  StateSubscription subscription_;
};

// The add-account form for one identity: "本机已有这个账号", the same-name
// account or "创建成功" on success, the failure's text otherwise.
class AddAccountModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(AccountFields* fields READ fieldsObject CONSTANT)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

 public:
  AddAccountModel(AppState& state, UiHost& ui, MasterPtr identity, QObject* parent = nullptr);

  AccountFields& fields() { return fields_; }
  AccountFields* fieldsObject() { return &fields_; }
  bool busy() const { return busy_; }

  Q_INVOKABLE void submit();
  QCoro::Task<void> submitTask();

 signals:
  void busyChanged();
  void done();

 private:
  void setBusy(bool busy);

  AppState& state_;
  UiHost& ui_;
  MasterPtr identity_;
  AccountFields fields_;
  bool busy_ = false;
};

}  // namespace velaro::app
