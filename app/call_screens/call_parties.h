#pragma once

#include <QString>

#include "state/app_state.h"

// Whose call it is: the sub-account that holds it and the peer's record,
// found across every identity of this device.
namespace velaro::app::calls {

// The first sub-account with that SID, walking the identities in order.
AccountPtr callAccount(const AppState& state, const QString& accountSid);
// The first friend of that SID among the sub-accounts with the account SID.
FriendPtr callPeer(const AppState& state, const QString& accountSid, const QString& peerSid);
// The ring tone switch of the identity holding the call's account; on when
// there is none.
bool callRingtoneOf(const AppState& state, const QString& accountSid);

}  // namespace velaro::app::calls
