#pragma once

#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "screens/kit/dialog_model.h"
#include "state/app_state.h"

namespace velaro::app {

// The letter a name is listed under: its first character upper-cased when
// that is one of A to Z, else "#" (other scripts, digits, an empty name).
QString shareInitial(const QString& name);
// The friends in the share page's order: by initial, A to Z and "#" last,
// then by the lower-cased name.
QList<FriendPtr> inShareOrder(QList<FriendPtr> friends);

// The phone's "分享联系人" page: the own card ("你") and the friends under
// their initials, searched by name; a friend without a username (an older
// version) cannot be picked. "发送" closes with {"me": bool, "friends": the
// picked SIDs in the page's order}, also those the search hides now.
class ShareContactsModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the chat sheets")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString counter READ counter NOTIFY changed)
  Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
  // Each: kind ("header", "me" or "friend"), id (a friend's SID, "" for the
  // own row), title, face (as ChatAvatar takes it), checked, note (why it
  // cannot be picked, or "").
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

 public:
  // The candidates are the friends that may be offered, in any order.
  ShareContactsModel(AccountPtr account, QList<FriendPtr> candidates, QObject* parent = nullptr);

  QString kind() const override { return QStringLiteral("share-contacts"); }
  static QString title();
  QString counter() const;
  bool canSend() const { return count() > 0; }
  QString search() const { return search_; }
  void setSearch(const QString& search);
  QVariantList rows() const;

  // The own row for the empty id, else the friend's.
  Q_INVOKABLE void toggle(const QString& id);
  Q_INVOKABLE void send();

 signals:
  void changed();

 private:
  int count() const { return static_cast<int>(selected_.size()) + (me_ ? 1 : 0); }
  bool matches(const QString& name) const;

  AccountPtr account_;
  QList<FriendPtr> friends_;
  QString search_;
  bool me_ = false;
  QSet<QString> selected_;
};

}  // namespace velaro::app
