/*
 * Gives a group of GroupMessenger members bodies whose results don't depend on the group. Apart
 * from the few below, they finish at once with an empty value, zero, false or nothing, and change
 * no state. commit passes its arguments to _commit, which, like invite and create, ends in the
 * StateError thrown by notYet. _wrapBig hands back what it was given, and _payload encodes its
 * fields through encodeGroupPayload.
 */
#include "services/messaging/group/group_messenger.h"

namespace velaro::app::messaging {

namespace {
// Marked noreturn because it leaves only by throwing, so the co_return after a call to it is not
// reached.
[[noreturn]] void notYet() { throw StateError(QStringLiteral("not built yet")); }
}  // namespace

QCoro::Task<GroupCommitResult> GroupMessenger::commit(AccountPtr account, GroupPtr group, CommitBuilder build,
                                                      std::optional<models::GroupProposal> executes) {
  // The StateError from _commit travels through both tasks and comes out where the caller awaits
  // commit.
  co_return co_await _commit(account, group, build, executes);
}
QCoro::Task<GroupCommitResult> GroupMessenger::_commit(AccountPtr, GroupPtr, CommitBuilder,
                                                       std::optional<models::GroupProposal>) {
  notYet();
  // Keep this line although control never gets here: a co_return is what makes the function a
  // coroutine. Without it the exception would leave the call itself and not the awaited task.
  co_return GroupCommitOk{};
}
QCoro::Task<void> GroupMessenger::_selfUpdate(AccountPtr, GroupPtr) { co_return; }
std::int64_t GroupMessenger::keyUpdateDue(const models::Group&, const QString&) { return 0; }
QCoro::Task<std::optional<GroupRef>> GroupMessenger::_refOf(AccountPtr, QByteArray) { co_return std::nullopt; }
QCoro::Task<std::pair<QString, QByteArray>> GroupMessenger::_wrapBig(AccountPtr, QString kind,
                                                                     std::shared_ptr<const QByteArray> payload) {
  // The payload is dereferenced without a check, so the pointer must not be null.
  co_return std::pair{kind, *payload};
}
QCoro::Task<void> GroupMessenger::_sendBig(AccountPtr, FriendPtr, std::shared_ptr<const QByteArray>) { co_return; }
QCoro::Task<std::optional<std::pair<QString, QByteArray>>> GroupMessenger::_openBig(QByteArray, std::optional<Retry>) {
  co_return std::nullopt;
}
// With no data returned, _process skips groupProcess and passes outcomeOf an empty kind.
QCoro::Task<std::optional<QByteArray>> GroupMessenger::_dataOf(AccountPtr, GroupPtr, nlohmann::json) {
  co_return std::nullopt;
}
qint64 GroupMessenger::since(const QString&, const QString&) const { return 0; }
void GroupMessenger::handleFrame(const QString&, const Frame&) {}
QCoro::Task<void> GroupMessenger::resume(AccountPtr) { co_return; }
void GroupMessenger::unsubscribe(const models::SubAccount&) {}
void GroupMessenger::offlineIdentity(const QString&) {}
void GroupMessenger::closeIdentity(const QString&) {}
void GroupMessenger::subscribe(const AccountPtr&, const GroupPtr&) {}
void GroupMessenger::unsubscribe(const AccountPtr&, const GroupPtr&) {}
void GroupMessenger::_resubscribeLater(AccountPtr, GroupPtr) {}
std::optional<std::pair<AccountPtr, GroupPtr>> GroupMessenger::_find(const QString&, const QString&) const {
  return std::nullopt;
}
void GroupMessenger::_forget(const models::Group&) {}
QMap<QString, QString> GroupMessenger::_memberNames(const AccountPtr&, const GroupPtr&) const { return {}; }
QCoro::Task<void> GroupMessenger::_noteMembers(AccountPtr, GroupPtr, QMap<QString, QString>, QString) { co_return; }
models::OrderedSet<QString> GroupMessenger::_adminsAt(const models::Group&, std::int64_t) const { return {}; }
QCoro::Task<models::GroupDraft> GroupMessenger::invite(AccountPtr, QList<FriendPtr>, QString, bool) {
  notYet();
  co_return models::GroupDraft{};
}
void GroupMessenger::_autoCreate(AccountPtr, QString) {}
QCoro::Task<GroupPtr> GroupMessenger::create(AccountPtr, QString) {
  notYet();
  co_return GroupPtr{};
}
QCoro::Task<void> GroupMessenger::_sendWelcomes(AccountPtr, GroupPtr) { co_return; }
QCoro::Task<void> GroupMessenger::_admitLate(AccountPtr, GroupPtr, QString, QByteArray) { co_return; }
QCoro::Task<void> GroupMessenger::_proposeLate(AccountPtr, GroupPtr) { co_return; }
bool GroupMessenger::_isLateJoin(const models::Group&, const models::GroupProposal&, std::int64_t) const {
  return false;
}
QByteArray GroupMessenger::_payload(const QString& kind, const GroupPayload& fields) {
  // _noteCommitter reads such payloads back with decodeGroupPayload, which needs the same kind
  // string that was used here.
  return encodeGroupPayload({.kind = kind, .payload = fields});
}

}  // namespace velaro::app::messaging
