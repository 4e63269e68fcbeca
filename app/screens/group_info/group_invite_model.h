#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QSet>
#include <QVariantList>

#include "state/app_state.h"
#include "state/state_subscription.h"
#include "ui/ui_host.h"

namespace velaro::app {

// The side-panel page that invites friends into a group ("邀请好友入群"):
// the refusal or the approval hint, then each connected friend who could
// join with where their latest invitation stands and the "邀请" button.
// One invitation of a friend at a time from this page. Owned by its QML
// page; an invitation already sent completes without it.
class GroupInviteModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  // The refusal of new members when there is one, else the approval hint.
  Q_PROPERTY(QString notice READ notice NOTIFY changed)
  Q_PROPERTY(bool refused READ refused NOTIFY changed)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
  // Each: sid, name, avatar, progress, invitable (the button shows),
  // enabled (it can be pressed).
  Q_PROPERTY(QVariantList candidates READ candidates NOTIFY changed)

 public:
  GroupInviteModel(AppState& state, UiHost& ui, AccountPtr account, GroupPtr group,
                          QObject* parent = nullptr);

  static QString title();
  QString notice() const;
  bool refused() const { return refusal().has_value(); }
  static QString emptyText();
  QVariantList candidates() const;

  Q_INVOKABLE void invite(const QString& sid);
  // Awaitable for tests; the button calls invite().
  QCoro::Task<void> inviteNow(QString sid);

 signals:
  void changed();

 private:
  std::optional<QString> refusal() const;

  AppState& state_;
  UiHost& ui_;
  AccountPtr account_;
  GroupPtr group_;
  QSet<QString> sending_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app
