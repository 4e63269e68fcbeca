#include "services/messaging/group/group_messenger.h"

// Admin proposals and votes.
namespace velaro::app::messaging {

void GroupMessenger::_dropExecuted(const AccountPtr&, const GroupPtr&, const QList<QString>&) {}

QCoro::Task<bool> GroupMessenger::_onProposal(AccountPtr, GroupPtr, GroupProcessed, QByteArray) {
  co_return _ignore(QStringLiteral("admin proposals are not handled yet"));
}

QCoro::Task<bool> GroupMessenger::_onVote(AccountPtr, GroupPtr, QString, QByteArray) {
  co_return _ignore(QStringLiteral("admin votes are not handled yet"));
}

void GroupMessenger::_recheckLater(AccountPtr, GroupPtr) {}

}  // namespace velaro::app::messaging
