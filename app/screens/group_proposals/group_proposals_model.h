#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QSet>
#include <QVariantList>

#include "state/app_state.h"
#include "state/state_subscription.h"
#include "ui/ui_host.h"

namespace velaro::app {

// The group's side-panel pages "管理提案" (the open proposals, where admins
// vote) and "历史记录" (the ended ones kept on this device). Re-read at
// every change of the state, so expiry is judged at each change. Owned by
// its QML page.
class GroupProposalsModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString historyTitle READ historyTitle NOTIFY changed)
  Q_PROPERTY(QString ruleHint READ ruleHint NOTIFY changed)
  Q_PROPERTY(QString historyNote READ historyNote NOTIFY changed)
  // Cards as proposal_cards.h describes them.
  Q_PROPERTY(QVariantList proposals READ proposals NOTIFY changed)
  Q_PROPERTY(QVariantList history READ history NOTIFY changed)

 public:
  GroupProposalsModel(AppState& state, UiHost& ui, AccountPtr account, GroupPtr group,
                             QObject* parent = nullptr);

  static QString title();
  static QString historyTitle();
  QString ruleHint() const;
  static QString historyNote();
  QVariantList proposals() const;
  QVariantList history() const;

  Q_INVOKABLE void approve(const QString& id);
  Q_INVOKABLE void reject(const QString& id);
  // My vote on the open proposal of that id; a second one on the same
  // proposal while the first is under way does nothing.
  QCoro::Task<void> vote(QString id, bool approve);

 signals:
  void changed();

 private:
  AppState& state_;
  UiHost& ui_;
  AccountPtr account_;
  GroupPtr group_;
  QSet<QString> voting_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app
