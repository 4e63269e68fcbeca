/*
 * Lists the friends who could join a group and sends an invitation to the one chosen. candidates()
 * combines the group's refusal, a friend's latest invitation and sending_, the SIDs with a request
 * in flight from this model. inviteNow() adds to that set before it suspends and removes
 * afterwards, emitting changed both times so that the button follows.
 */
#include "screens/group_info/group_invite_model.h"

#include <QPointer>

#include "chat/avatar_map.h"
#include "group_actions/group_helpers.h"
#include "group_actions/proposal_texts.h"
#include "group_info/invite_progress.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "services/messaging/group/proposal_rules.h"
#include "ui/feedback.h"

namespace velaro::app {

GroupInviteModel::GroupInviteModel(AppState& state, UiHost& ui, AccountPtr account, GroupPtr group,
                                                 QObject* parent)
    : QObject(parent),
      state_(state),
      ui_(ui),
      account_(std::move(account)),
      group_(std::move(group)),
      subscription_(state, [this] { emit changed(); }) {}

QString GroupInviteModel::title() { return t(QStringLiteral("邀请好友入群")); }

// Holds the reason this account cannot propose a new member, or nothing when it can; the notice
// and the enabled flags both rest on it.
std::optional<QString> GroupInviteModel::refusal() const {
  return messaging::cannotPropose(*group_, account_->sid(), models::ProposalType::addMember);
}

QString GroupInviteModel::notice() const { return refusal().value_or(inviteProposalHint(*group_)); }

QString GroupInviteModel::emptyText() { return t(QStringLiteral("没有可以邀请的好友")); }

QVariantList GroupInviteModel::candidates() const {
  const bool open = !refusal();
  const std::int64_t now = state_.nowSeconds();
  QVariantList list;
  for (const FriendPtr& contact : account_->connectedFriends()) {
    if (contact->demo || group_->isMember(contact->sid)) continue;
    QString line;
    bool underWay = false;
    std::optional<QString> blocker;
    // An existing invitation takes the progress line and the blocker is then not looked up, so
    // "enabled" below asks for it again. A friend with a finished invitation and a blocker shows
    // the progress beside a button that cannot be pressed.
    if (const models::MemberInvite* invite = latestInvite(*group_, contact->sid)) {
      const InviteProgress progress = inviteProgress(*group_, *invite, now);
      line = progress.text;
      underWay = progress.underWay;
    } else if ((blocker = AppState::multiSendBlocker(*contact))) {
      line = *blocker;
    }
    list.append(QVariantMap{
        {QStringLiteral("sid"), contact->sid},
        {QStringLiteral("name"), contact->displayName(t(QStringLiteral("未知用户")))},
        {QStringLiteral("avatar"), avatarMap(chat::friendAvatar(*contact))},
        {QStringLiteral("progress"), line},
        {QStringLiteral("invitable"), !underWay},
        {QStringLiteral("enabled"),
         open && !AppState::multiSendBlocker(*contact) && !sending_.contains(contact->sid)}});
  }
  return list;
}

void GroupInviteModel::invite(const QString& sid) { startDetached(inviteNow(sid), QStringLiteral("invite to group")); }

// The SID is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<void> GroupInviteModel::inviteNow(QString sid) {
  FriendPtr contact;
  for (const FriendPtr& candidate : account_->friends) {
    if (candidate->sid == sid) contact = candidate;
  }
  if (!contact || sending_.contains(sid)) co_return;
  QPointer<GroupInviteModel> self(this);
  sending_.insert(sid);
  emit changed();
  // Stored so that success and failure share the cleanup below.
  std::exception_ptr failure;
  try {
    co_await state_.groupState().proposeAddMember(account_, group_, contact);
  } catch (...) {
    failure = std::current_exception();
  }
  // The model may be destroyed during the await; sending_, the signal and ui_ belong to it, so
  // nothing after this line may run then.
  if (!self) co_return;
  sending_.remove(sid);
  emit changed();
  showSnack(ui_, failure ? groupActionError(failure) : t(QStringLiteral("已发出邀请，对方同意后发起入群提案")));
}

}  // namespace velaro::app

#include "moc_group_invite_model.cpp"
