#pragma once

#include <QString>

#include "models/accounts.h"

namespace velaro::app::models {

// The name an own account goes by: its nickname, else its username.
inline const QString& accountName(const SubAccount& account) {
  return account.nickname.isEmpty() ? account.username() : account.nickname;
}

}  // namespace velaro::app::models
