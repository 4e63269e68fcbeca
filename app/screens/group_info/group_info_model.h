#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

#include "group_info/group_info_actions.h"
#include "state/state_subscription.h"

namespace velaro::app {

class GroupInviteModel;

// The side-panel page of a group ("群信息"): avatar, name, status or member
// count, the invite and proposals buttons, the announcement, the members
// with their menus, and the group's actions. Re-read at every change of the
// state. Deleting the conversation runs the page's onDeleted (the desktop
// empties the home's right pane, the phone goes back to its home). The
// phone's page shows the same group with its own rows and a sheet per
// member. Owned by its QML page.
class GroupInfoModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QVariantMap avatar READ avatar NOTIFY changed)
  // The status note of an unusable group, else "成员（n）".
  Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
  Q_PROPERTY(bool statusIsNote READ statusIsNote NOTIFY changed)
  Q_PROPERTY(QString typeName READ typeName NOTIFY changed)
  Q_PROPERTY(bool usable READ usable NOTIFY changed)
  Q_PROPERTY(int openProposals READ openProposals NOTIFY changed)
  Q_PROPERTY(bool canAnnounce READ canAnnounce NOTIFY changed)
  // Empty when the group has none.
  Q_PROPERTY(QString announcement READ announcement NOTIFY changed)
  Q_PROPERTY(QString membersTitle READ membersTitle NOTIFY changed)
  // Each: sid, name, me, admin, avatar.
  Q_PROPERTY(QVariantList members READ members NOTIFY changed)
  // The action rows under the members, each: key, label, danger.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  // The phone page's rows under the members, each: key, label, danger;
  // "proposals" and "invite" open pages, the others run as run() does.
  Q_PROPERTY(QVariantList phoneRows READ phoneRows NOTIFY changed)

 public:
  GroupInfoModel(GroupInfoServices services, AccountPtr account, GroupPtr group, std::function<void()> onDeleted,
                 QObject* parent = nullptr);

  static QString title();
  QString name() const;
  QVariantMap avatar() const;
  QString statusLine() const;
  bool statusIsNote() const;
  QString typeName() const;
  bool usable() const { return actions_.usable(); }
  int openProposals() const;
  bool canAnnounce() const { return actions_.iAmAdmin(); }
  QString announcement() const;
  QString membersTitle() const;
  QVariantList members() const;
  QVariantList rows() const;
  QVariantList phoneRows() const;

  GroupInfoActions& actions() { return actions_; }

  // A row's key: "rename", "leave", "dissolve", "report", "delete", and
  // "announce" for the heading's edit button.
  Q_INVOKABLE void run(const QString& key);
  // A click on a member's row: all its entries at that window point. My
  // own row opens nothing.
  Q_INVOKABLE void openMember(const QString& sid, qreal x, qreal y);
  // A right click: only the enabled entries.
  Q_INVOKABLE void openMemberMenu(const QString& sid, qreal x, qreal y);
  // The phone's member sheet: every entry of the member, each: key, title,
  // icon, danger, disabled (the reason, or empty while it can be chosen).
  // None for my own row.
  Q_INVOKABLE QVariantList memberEntries(const QString& sid) const;
  Q_INVOKABLE void runMember(const QString& sid, const QString& key);
  // The invite page, owned by the page; none once the group is not usable.
  Q_INVOKABLE GroupInviteModel* newInvite(QObject* page);

 signals:
  void changed();

 private:
  void memberMenu(const QString& sid, qreal x, qreal y, bool enabledOnly);

  GroupInfoServices services_;
  GroupInfoActions actions_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app
