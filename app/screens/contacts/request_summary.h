#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "models/accounts.h"

// What the contacts column shows of a sub-account's friend requests.
namespace velaro::app {

// The requests still worth showing: every received one, and the own ones
// that wait for an answer and have not expired (key renewals are no
// requests).
struct RequestStrip {
  bool shown = false;
  qsizetype received = 0;  // counted on the entry's badge
};
RequestStrip requestStrip(const models::SubAccount& account, std::int64_t nowSeconds);

// The shown name of the friend the recovery request restores (demo friends
// aside); none when no such friend is left.
std::optional<QString> recoveryName(const models::SubAccount& account, const models::FriendRequest& request);

}  // namespace velaro::app
