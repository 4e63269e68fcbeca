#pragma once

#include "models/accounts.h"
#include "ui/ui_host.h"

// The questions asked before an account is closed or deleted on this device.
namespace velaro::app {

// The wording differs for the current account: closing it leaves no
// account current.
ConfirmRequest closeAccountQuestion(const models::SubAccount& account, bool isCurrent);
ConfirmRequest deleteAccountQuestion(const models::SubAccount& account);

}  // namespace velaro::app
