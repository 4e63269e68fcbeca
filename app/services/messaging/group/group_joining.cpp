#include "services/messaging/group/group_messenger.h"

// Joining groups: invitations, answers and welcomes carried 1:1.
namespace velaro::app::messaging {

QCoro::Task<bool> GroupMessenger::onSystem(AccountPtr, FriendPtr, Inbound inner) {
  co_return _ignore(QStringLiteral("group kind ") + inner.op + QStringLiteral(" is not handled yet"));
}

QCoro::Task<void> GroupMessenger::_takeWelcome(AccountPtr, GroupPtr group, GroupInfo) {
  group->pendingWelcome.reset();
  co_return;
}

QCoro::Task<bool> GroupMessenger::_onWelcomeFwd(AccountPtr, GroupPtr, QString, QByteArray) {
  co_return _ignore(QStringLiteral("welcome forwards are not handled yet"));
}

}  // namespace velaro::app::messaging
