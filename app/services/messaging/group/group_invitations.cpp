#include "services/messaging/group/group_messenger.h"

// Member invitations into existing groups and the welcomes of added members.
namespace velaro::app::messaging {

QCoro::Task<void> GroupMessenger::_sendAdded(AccountPtr, GroupPtr) { co_return; }

QCoro::Task<bool> GroupMessenger::_onInviteReply(AccountPtr, FriendPtr, Inbound inner, GroupPayload) {
  co_return _ignore(inner.op + QStringLiteral(" for no waiting invite"));
}

QCoro::Task<void> GroupMessenger::_proposeInvite(AccountPtr, GroupPtr, QString) { co_return; }

}  // namespace velaro::app::messaging
