#pragma once

#include <qcoro/qcorotask.h>

#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

#include "forwarding/forward_hooks.h"
#include "forwarding/forward_targets.h"
#include "screens/kit/dialog_model.h"
#include "screens/kit/window_ui_host.h"
#include "state/app_state.h"
#include "state/state_subscription.h"

namespace velaro::app {

// What the phone's forward page sends: the messages, or, with an own send
// step (a share received from another app), whatever that step sends to
// the chosen friends and groups, answering how many sends failed.
struct ForwardPageRequest {
  AccountPtr account;
  QList<models::Message> messages;
  // Opened with a list: after a partial failure the page stays with the
  // messages that did not reach every destination.
  bool list = false;
  QString title;  // empty: "转发"
  std::function<QCoro::Task<int>(QList<FriendPtr>, QList<GroupPtr>)> ownSend;
};

// The phone's full-window forward page: the destinations newest chat first,
// a search by name, ticks that survive the search, "全选" over the rows
// shown, and "发送({p0})". Destinations that go away lose their tick.
class ForwardPageModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the forward hooks")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
  // Each shown destination: "key", "name", "group", "checked", "avatar".
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(bool hasTargets READ hasTargets NOTIFY changed)
  Q_PROPERTY(bool allSelected READ allSelected NOTIFY changed)
  Q_PROPERTY(int count READ count NOTIFY changed)
  // "已选 {p0} 个" cut at the count: the text before it and after it.
  Q_PROPERTY(QStringList countPieces READ countPieces CONSTANT)
  Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY changed)
  Q_PROPERTY(bool sending READ sending NOTIFY changed)
  Q_PROPERTY(bool canSend READ canSend NOTIFY changed)

 public:
  ForwardPageModel(AppState& state, UiHost& ui, ForwardPageRequest request, QObject* parent = nullptr);

  QString kind() const override { return QStringLiteral("forward-page"); }
  QString title() const;
  QString search() const { return search_; }
  void setSearch(const QString& text);
  QVariantList rows() const;
  bool hasTargets() const { return !targets().isEmpty(); }
  bool allSelected() const;
  int count() const;
  QStringList countPieces() const;
  QString sendLabel() const;
  bool sending() const { return sending_; }
  bool canSend() const { return count() > 0 && !sending_; }
  const QList<models::Message>& items() const { return request_.messages; }

  Q_INVOKABLE void toggle(const QString& key);
  // Unticks every row shown when all are ticked, else ticks them all.
  Q_INVOKABLE void toggleAll();
  Q_INVOKABLE void send();
  QCoro::Task<void> sendNow();
  Q_INVOKABLE void back() { dismiss(); }

 signals:
  void changed();

 private:
  QList<ForwardTarget> targets() const;
  QList<ForwardTarget> shown() const;
  QList<ForwardTarget> chosen() const;

  AppState& state_;
  UiHost& ui_;
  ForwardPageRequest request_;
  QString search_;
  QStringList selection_;
  bool sending_ = false;
  StateSubscription subscription_;
};

// Shows the page for the messages; completes when it is gone.
QCoro::Task<void> openForwardPage(AppState& state, WindowUiHost& ui, ForwardPageRequest request);
// The phone's forward hooks: one message, or a list that stays for a retry.
ForwardHooks forwardPageHooks(AppState& state, WindowUiHost& ui);

}  // namespace velaro::app
