#pragma once

#include <qcoro/qcorotask.h>

#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

#include "screens/kit/dialog_model.h"
#include "screens/kit/window_ui_host.h"
#include "screens/pickers/contact_picking.h"
#include "state/app_state.h"

namespace velaro::app {

// The phone's page for ticking several friends: a search over usernames,
// nicknames and notes, "全选" over the friends shown, a running count, the
// limit, and "完成". Ticks survive a search and count; done hands over every
// ticked candidate in candidate order.
class ContactPickModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through pickContacts")
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
  // Each shown friend: "sid", "name", "reason" (empty when choosable),
  // "checked", "enabled" and "avatar".
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(bool allSelected READ allSelected NOTIFY changed)
  Q_PROPERTY(bool canSelectAll READ canSelectAll NOTIFY changed)
  Q_PROPERTY(int count READ count NOTIFY changed)
  // "已选 {p0} 人" cut at the count: the text before it and after it.
  Q_PROPERTY(QStringList countPieces READ countPieces NOTIFY textsChanged)
  // "一次最多选 {p0} 人" while at the limit, else empty.
  Q_PROPERTY(QString limitNotice READ limitNotice NOTIFY changed)
  Q_PROPERTY(QString doneLabel READ doneLabel NOTIFY changed)
  Q_PROPERTY(bool canFinish READ canFinish NOTIFY changed)

 public:
  explicit ContactPickModel(ContactPickRequest request, QObject* parent = nullptr);

  QString kind() const override { return QStringLiteral("contact-pick"); }
  QString search() const { return search_; }
  void setSearch(const QString& text);
  QVariantList rows() const;
  bool allSelected() const;
  bool canSelectAll() const { return !choosable().isEmpty(); }
  int count() const { return static_cast<int>(selection_.size()); }
  QStringList countPieces() const;
  QString limitNotice() const;
  QString doneLabel() const;
  bool canFinish() const { return count() >= request_.minimum && !finishing_; }
  const QStringList& selection() const { return selection_; }

  Q_INVOKABLE void toggle(const QString& sid);
  Q_INVOKABLE void toggleAll();
  // Closes with the ticked friends (their SIDs, in candidate order); with
  // the request's done step, once that step says so.
  Q_INVOKABLE void done();
  Q_INVOKABLE void back() { dismiss(); }

  // Whether the search text (trimmed, any case) is in the friend's username,
  // nickname or note.
  static bool matches(const models::Friend& contact, const QString& search);

 signals:
  void changed();

 private:
  QList<FriendPtr> shown() const;
  QList<FriendPtr> choosable() const;
  std::optional<QString> blockedFor(const models::Friend& contact) const;
  bool atLimit() const { return count() >= request_.limit; }
  QCoro::Task<void> finishAfterDoneStep(QStringList picked);

  ContactPickRequest request_;
  QString search_;
  QStringList selection_;  // SIDs in ticking order
  bool finishing_ = false;  // the done step runs
};

// Shows the page; the ticked friends in candidate order, none when left.
QCoro::Task<std::optional<QList<FriendPtr>>> pickContacts(WindowUiHost& ui, ContactPickRequest request);

}  // namespace velaro::app
