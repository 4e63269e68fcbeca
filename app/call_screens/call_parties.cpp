/*
 * Finds a call's records by walking the identities and their sub-accounts and comparing SIDs, with
 * null or an enabled ring tone when nothing matches.
 */
#include "call_screens/call_parties.h"

namespace velaro::app::calls {

AccountPtr callAccount(const AppState& state, const QString& accountSid) {
  for (const MasterPtr& identity : state.masters()) {
    for (const AccountPtr& account : identity->subs) {
      if (account->sid() == accountSid) return account;
    }
  }
  return nullptr;
}

FriendPtr callPeer(const AppState& state, const QString& accountSid, const QString& peerSid) {
  for (const MasterPtr& identity : state.masters()) {
    for (const AccountPtr& account : identity->subs) {
      // An account that matches but lacks the peer does not end the search: a later identity
      // holding the same account SID is looked through too.
      if (account->sid() != accountSid) continue;
      for (const FriendPtr& contact : account->friends) {
        if (contact->sid == peerSid) return contact;
      }
    }
  }
  return nullptr;
}

bool callRingtoneOf(const AppState& state, const QString& accountSid) {
  for (const MasterPtr& identity : state.masters()) {
    for (const AccountPtr& account : identity->subs) {
      if (account->sid() == accountSid) return identity->callRingtone;
    }
  }
  return true;
}

}  // namespace velaro::app::calls
