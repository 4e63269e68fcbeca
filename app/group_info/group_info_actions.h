#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <functional>
#include <optional>

#include "group_info/friend_page_seams.h"
#include "reports/reporters.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

namespace velaro::app {

struct GroupInfoServices {
  AppState& state;
  UiHost& ui;
  UserReporter& users;
  GroupReporter& groups;
};

// One thing that can be done to a member of the group.
struct MemberActionEntry {
  QString key;
  QString title;
  QString icon;
  // Shown but not choosable, with this reason.
  std::optional<QString> disabled;
  bool danger = false;
};

// Every member and group action of a group's info pages, with its
// confirmation, its command and its message, so that each page behaves the
// same. Proposals only start here; the admins vote on them elsewhere.
// Owned by its page: work that resumes after the page went shows nothing,
// while a command already sent still completes.
class GroupInfoActions : public QObject {
 public:
  GroupInfoActions(GroupInfoServices services, AccountPtr account, GroupPtr group,
                   std::function<void()> onDeleted, QObject* parent = nullptr);

  const AccountPtr& account() const { return account_; }
  const GroupPtr& group() const { return group_; }
  // Not dropped from this device and active.
  bool usable() const;
  bool iAmAdmin() const;

  // In the order the menus show them; only the entries that apply.
  QList<MemberActionEntry> memberActions(const QString& sid) const;
  // An unknown key does nothing.
  QCoro::Task<void> runMemberAction(QString sid, QString key);
  // The member's entries as a menu at a window point: all of them, the
  // disabled greyed with their reason, or only the enabled ones.
  QCoro::Task<void> memberMenu(QString sid, QPointF at, bool enabledOnly);

  QCoro::Task<void> remark(QString sid);
  QCoro::Task<void> rename();
  QCoro::Task<void> announce();
  QCoro::Task<void> leave();
  QCoro::Task<void> dissolve();
  QCoro::Task<void> deleteConversation();
  QCoro::Task<void> reportGroup();

  // The account's friend of that SID, or none.
  FriendPtr friendOf(const QString& sid) const;

 private:
  using Command = std::function<QCoro::Task<models::GroupProposal>()>;

  QString nameOf(const QString& sid) const;
  QCoro::Task<bool> confirmed(QString title, QString body, QString confirmLabel, bool warning);
  QCoro::Task<void> propose(Command command);
  QCoro::Task<void> requestFriend(QString sid);
  QCoro::Task<void> rejoin(QString sid);
  QCoro::Task<void> removeMember(QString sid);

  GroupInfoServices services_;
  AccountPtr account_;
  GroupPtr group_;
  std::function<void()> onDeleted_;
};

}  // namespace velaro::app
