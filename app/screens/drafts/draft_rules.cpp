/*
 * Derives what a draft's page shows from the draft and its account. The functions keep no state
 * and search the passed lists on each call, so a result is as fresh as the copy of the draft it
 * was given.
 */
#include "screens/drafts/draft_rules.h"

#include <QDateTime>

#include "l10n/localisation.h"

namespace velaro::app {
namespace {

// Seven days: 7 * 86'400 seconds. The hint texts spell out the 7, so they have to change along
// with this value.
constexpr std::int64_t kInviteLifetimeSeconds = 604'800;

bool isListed(const models::SubAccount& account, const QString& draftId) {
  for (const models::GroupDraft& draft : account.groupDrafts) {
    if (draft.id == draftId) return true;
  }
  return false;
}

}  // namespace

QString draftHint(const models::GroupDraft& draft) {
  const QDateTime expiry = QDateTime::fromSecsSinceEpoch(draft.sentAt + kInviteLifetimeSeconds).toLocalTime();
  return t(QStringLiteral("邀请 7 天内有效（到 {p0}）。{p1} 位好友同意后自动建群，那时还没回复的邀请作废。"),
           {{QStringLiteral("p0"), expiry.toString(QStringLiteral("M/d HH:mm"))},
            {QStringLiteral("p1"), QString::number(kDraftMinAccepts)}});
}

QString draftFailedHint() {
  return t(QStringLiteral("7 天内同意的好友不足 {p0} 位，建群失败"),
           {{QStringLiteral("p0"), QString::number(kDraftMinAccepts)}});
}

QString draftCreateError(const models::GroupDraft& draft) {
  if (!draft.createError) return t(QStringLiteral("还没创建成功，请重试"));
  return t(QStringLiteral("自动创建没成功：{p0}"), {{QStringLiteral("p0"), *draft.createError}});
}

DraftAnswer draftAnswer(const models::GroupDraft& draft, const QString& sid) {
  for (const models::GroupAccept& accept : draft.accepted) {
    if (accept.sid == sid) return DraftAnswer::agreed;
  }
  if (draft.declined.contains(sid)) return DraftAnswer::declined;
  if (draft.outdated.contains(sid)) return DraftAnswer::outdated;
  return DraftAnswer::waiting;
}

QString draftAnswerText(DraftAnswer answer) {
  switch (answer) {
    case DraftAnswer::agreed: return t(QStringLiteral("已同意"));
    case DraftAnswer::declined: return t(QStringLiteral("已拒绝加入"));
    case DraftAnswer::outdated: return t(QStringLiteral("对方版本过旧，需升级到新版"));
    case DraftAnswer::waiting: break;
  }
  return t(QStringLiteral("等待中"));
}

GroupPtr createdGroup(const models::SubAccount& account, const models::GroupDraft& draft) {
  // A draft that is still listed has no created group yet, even if a group already matches it.
  if (isListed(account, draft.id)) return nullptr;
  for (const GroupPtr& group : account.groups) {
    if (group->dropped) continue;
    // A known gid decides alone; the invite id is compared just for a draft copy that has no gid.
    if (draft.createdGid ? group->gid == *draft.createdGid : group->creationInviteId == draft.id) return group;
  }
  return nullptr;
}

// The account itself is tried first, then its friends. The label matters just for the generated
// face, as the other two bring their own.
chat::AvatarFace personAvatar(const models::SubAccount& account, const QString& sid, const QString& label) {
  if (sid == account.sid()) return chat::accountAvatar(account);
  for (const FriendPtr& contact : account.friends) {
    if (contact->sid == sid) return chat::friendAvatar(*contact);
  }
  return {.seed = sid, .label = label};
}

}  // namespace velaro::app
