#include "services/messaging/group/group_messenger.h"

namespace velaro::app::messaging {

namespace {
[[noreturn]] void notYet() { throw StateError(QStringLiteral("not built yet")); }
}  // namespace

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
  return encodeGroupPayload({.kind = kind, .payload = fields});
}

}  // namespace velaro::app::messaging
