#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "bindings/messaging.h"
#include "models/accounts.h"

// Whether a verified introduction from a stranger or a friend may be filed:
// the rules of invites, referrals, shared groups and crossing requests. Pure
// decisions over the account; the caller carries them out.
namespace velaro::app::messaging {

// A refusal reason for either kind, from the namespace and the block list;
// none when the introduction may go on.
std::optional<QString> introProblem(const models::SubAccount& account, const Intro& intro);

struct Admission {
  enum class Outcome {
    refuse,          // reason says why
    acceptCrossing,  // both sides asked; the smaller SID accepts at once
    hold,            // filed into the requests
  };
  enum class Then { wait, acceptContactCopy, acceptAutomatically };

  Outcome outcome = Outcome::refuse;
  QString reason;
  Then then = Then::wait;
};

// The rules for a "friend_req" from intro.sid at the second now.
Admission admitFriendRequest(const models::SubAccount& account, const Intro& intro, std::int64_t now);

// Of the sub-accounts of the master with the account's SID, the one an
// "fk_renew" from the sender belongs to: the first with that friend, else
// the first of the SID.
const models::SubAccount* renewalOwner(const models::SubAccount& account, const QString& senderSid);

}  // namespace velaro::app::messaging
