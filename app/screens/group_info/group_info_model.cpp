/*
 * Turns a group's current state into the values and rows an info panel binds to, and starts the
 * actions picked there. The getters cache nothing: they go to the account and group held by
 * actions_ when called, and the state subscription emits changed so that QML reads them again.
 * Choices come back as the string keys the row lists handed out. run() and runMember() match those
 * keys and start a coroutine of actions_ detached, so they return without waiting for its outcome.
 */
#include "screens/group_info/group_info_model.h"

#include <QJSEngine>

#include "chat/avatar_map.h"
#include "group_actions/group_helpers.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/drafts/draft_rules.h"
#include "screens/group_info/group_invite_model.h"

namespace velaro::app {
namespace {

// The label is Chinese source text in UTF-8 and goes through t() at every read, while the key
// stays untranslated because run() compares it literally.
QVariantMap row(const char* key, const char* label, bool danger) {
  return {{QStringLiteral("key"), QString::fromLatin1(key)},
          {QStringLiteral("label"), t(QString::fromUtf8(label))},
          {QStringLiteral("danger"), danger}};
}

}  // namespace

// The account, group and onDeleted are moved into actions_, so the methods below reach the first
// two through actions_.account() and actions_.group() rather than through copies kept here.
GroupInfoModel::GroupInfoModel(GroupInfoServices services, AccountPtr account, GroupPtr group,
                               std::function<void()> onDeleted, QObject* parent)
    : QObject(parent),
      services_(services),
      actions_(services, std::move(account), std::move(group), std::move(onDeleted)),
      subscription_(services.state, [this] { emit changed(); }) {}

QString GroupInfoModel::title() { return t(QStringLiteral("群信息")); }

QString GroupInfoModel::name() const { return actions_.group()->name; }

QVariantMap GroupInfoModel::avatar() const { return avatarMap(groupAvatar(*actions_.group())); }

// A status note wins over the count: a group of 3 without a note gives "成员（3）". statusIsNote()
// asks the same function, so the text and the flag agree.
QString GroupInfoModel::statusLine() const {
  return groupStatusNote(*actions_.group()).value_or(membersTitle());
}

bool GroupInfoModel::statusIsNote() const { return groupStatusNote(*actions_.group()).has_value(); }

QString GroupInfoModel::typeName() const { return groupTypeName(actions_.group()->single); }

int GroupInfoModel::openProposals() const {
  return static_cast<int>(services_.state.groupState().openProposals(*actions_.group()).size());
}

QString GroupInfoModel::announcement() const { return actions_.group()->announcement; }

QString GroupInfoModel::membersTitle() const {
  return t(QStringLiteral("成员（{p0}）"),
           {{QStringLiteral("p0"), QString::number(actions_.group()->members.size())}});
}

QVariantList GroupInfoModel::members() const {
  const AccountPtr& account = actions_.account();
  const GroupPtr& group = actions_.group();
  QVariantList list;
  for (const GroupMember& member : group->members) {
    // Resolved once per member, so the avatar is built from the same name the row shows.
    const QString name = services_.state.groupState().memberName(account, group, member.sid);
    list.append(QVariantMap{{QStringLiteral("sid"), member.sid},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("me"), member.sid == account->sid()},
                            {QStringLiteral("admin"), member.admin},
                            {QStringLiteral("avatar"), avatarMap(personAvatar(*account, member.sid, name))}});
  }
  return list;
}

// A usable group gives its admin rename, leave, dissolve, report and delete, and another member
// leave, report and delete. An unusable group keeps just the last two.
QVariantList GroupInfoModel::rows() const {
  QVariantList list;
  if (usable()) {
    if (actions_.iAmAdmin()) list.append(row("rename", "修改群名", false));
    list.append(row("leave", "退出群", false));
    if (actions_.iAmAdmin()) list.append(row("dissolve", "解散群", true));
  }
  list.append(row("report", "举报", true));
  list.append(row("delete", "删除群会话", true));
  return list;
}

// An admin of a usable group gets eight rows, another member five, and an unusable group two.
// "proposals" and "invite" have no branch in run(), so passing them there does nothing.
QVariantList GroupInfoModel::phoneRows() const {
  QVariantList list;
  if (usable()) {
    list.append(row("proposals", "管理提案", false));
    list.append(row("invite", "邀请好友入群", false));
    if (actions_.iAmAdmin()) {
      list.append(row("rename", "修改群名", false));
      list.append(row("announce", "修改群公告", false));
    }
    list.append(row("leave", "退出群", false));
    if (actions_.iAmAdmin()) list.append(row("dissolve", "解散群", true));
  }
  list.append(row("report", "举报", true));
  list.append(row("delete", "删除群会话", true));
  return list;
}

QVariantList GroupInfoModel::memberEntries(const QString& sid) const {
  QVariantList list;
  if (sid == actions_.account()->sid()) return list;
  for (const MemberActionEntry& entry : actions_.memberActions(sid)) {
    list.append(QVariantMap{{QStringLiteral("key"), entry.key},
                            {QStringLiteral("title"), entry.title},
                            {QStringLiteral("icon"), entry.icon},
                            {QStringLiteral("danger"), entry.danger},
                            {QStringLiteral("disabled"), entry.disabled.value_or(QString())}});
  }
  return list;
}

// Looks the key up in a newly built list, so a tap on a sheet opened before a state change is
// judged by the current entries. An unknown key, a disabled entry or my own SID starts nothing;
// the first match starts one action and ends the search.
void GroupInfoModel::runMember(const QString& sid, const QString& key) {
  // A disabled entry cannot be chosen; its rule is asked again as it runs.
  for (const MemberActionEntry& entry : actions_.memberActions(sid)) {
    if (entry.key == key && !entry.disabled && sid != actions_.account()->sid()) {
      startDetached(actions_.runMemberAction(sid, key), QStringLiteral("group member action"));
      return;
    }
  }
}

// The literals must stay in step with the keys built in rows() and phoneRows(): a key without a
// branch is dropped silently.
void GroupInfoModel::run(const QString& key) {
  if (key == u"rename") {
    startDetached(actions_.rename(), QStringLiteral("rename group"));
  } else if (key == u"announce") {
    startDetached(actions_.announce(), QStringLiteral("group announcement"));
  } else if (key == u"leave") {
    startDetached(actions_.leave(), QStringLiteral("leave group"));
  } else if (key == u"dissolve") {
    startDetached(actions_.dissolve(), QStringLiteral("dissolve group"));
  } else if (key == u"report") {
    startDetached(actions_.reportGroup(), QStringLiteral("report group"));
  } else if (key == u"delete") {
    startDetached(actions_.deleteConversation(), QStringLiteral("delete group conversation"));
  }
}

void GroupInfoModel::openMember(const QString& sid, qreal x, qreal y) { memberMenu(sid, x, y, false); }

void GroupInfoModel::openMemberMenu(const QString& sid, qreal x, qreal y) { memberMenu(sid, x, y, true); }

// Both click handlers end here, so the check for my own row covers the two of them.
void GroupInfoModel::memberMenu(const QString& sid, qreal x, qreal y, bool enabledOnly) {
  if (sid == actions_.account()->sid()) return;
  startDetached(actions_.memberMenu(sid, QPointF(x, y), enabledOnly), QStringLiteral("group member menu"));
}

// A null page is refused because the new model would then have no parent to delete it.
GroupInviteModel* GroupInfoModel::newInvite(QObject* page) {
  if (!page || !usable()) return nullptr;
  auto* invite = new GroupInviteModel(services_.state, services_.ui, actions_.account(), actions_.group());
  // The page owns it, not the script engine.
  QJSEngine::setObjectOwnership(invite, QJSEngine::CppOwnership);
  // From here Qt deletes the model together with the page.
  invite->setParent(page);
  return invite;
}

}  // namespace velaro::app

#include "moc_group_info_model.cpp"
