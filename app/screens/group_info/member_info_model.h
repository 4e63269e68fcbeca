#pragma once

#include <QObject>
#include <QVariantMap>
#include <functional>

#include "group_info/group_info_actions.h"
#include "state/state_subscription.h"

namespace velaro::app {

// The side-panel page of a group member who is not a friend ("联系人信息"):
// their generated avatar and name, the add-friend row while it is offered
// (inert with its reason once asked) and "举报". Owned by its QML page.
class MemberInfoModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QVariantMap avatar READ avatar NOTIFY changed)
  Q_PROPERTY(bool friendOffered READ friendOffered NOTIFY changed)
  // "加为好友", or the reason it cannot be chosen.
  Q_PROPERTY(QString friendTitle READ friendTitle NOTIFY changed)
  Q_PROPERTY(bool friendEnabled READ friendEnabled NOTIFY changed)
  // Become a friend meanwhile: the phone's page turns into the friend page.
  Q_PROPERTY(bool isFriend READ isFriend NOTIFY changed)

 public:
  // onClose closes the side panel, once the conversation was deleted.
  MemberInfoModel(GroupInfoServices services, AccountPtr account, GroupPtr group, QString sid,
                         std::function<void()> onClose, QObject* parent = nullptr);

  static QString title();
  QString name() const;
  QVariantMap avatar() const;
  bool friendOffered() const { return friendEntry().has_value(); }
  QString friendTitle() const;
  bool friendEnabled() const;
  bool isFriend() const { return actions_.friendOf(sid_) != nullptr; }

  // "friend" (only while enabled) or "report".
  Q_INVOKABLE void run(const QString& key);

 signals:
  void changed();

 private:
  std::optional<MemberActionEntry> friendEntry() const;

  AppState& state_;
  QString sid_;
  GroupInfoActions actions_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app
