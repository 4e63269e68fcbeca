/*
 * Answers name and link questions for received shares by passing them to the application state.
 * The link calls go straight through, while memberName must first find the shared pointers that
 * belong to its two references, because the group state is asked with those.
 */
#include "state/state_received_shares.h"

#include "state/app_state.h"

namespace velaro::app {

QString StateReceivedShares::memberName(const models::SubAccount& account, const models::Group& group,
                                        const QString& sid) const {
  for (const MasterPtr& identity : state_.masters()) {
    for (const AccountPtr& held : identity->subs) {
      // Matched by address, not by SID: a copy of an account finds nothing here, and the caller
      // gets the bare SID back.
      if (held.get() != &account) continue;
      for (const GroupPtr& joined : held->groups) {
        if (joined.get() == &group) return state_.groupState().memberName(held, joined, sid);
      }
    }
  }
  return sid;
}

QCoro::Task<QString> StateReceivedShares::linkToOpen(std::shared_ptr<models::SubAccount> account,
                                                     std::shared_ptr<models::Friend> contact, models::Message message) {
  return state_.linkToOpen(std::move(account), std::move(contact), std::move(message));
}

QCoro::Task<QString> StateReceivedShares::groupLinkToOpen(std::shared_ptr<models::SubAccount> account,
                                                          std::shared_ptr<models::Group> group,
                                                          models::Message message) {
  return state_.groupLinkToOpen(std::move(account), std::move(group), std::move(message));
}

}  // namespace velaro::app
