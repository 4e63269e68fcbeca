#pragma once

#include "bindings/core_calls.h"
#include "wire/account_records.h"
#include "wire/api/account.h"

// The app functions of the account module and the app's classes of its records.
namespace velaro::app {

using MasterAccountKeys = MasterAccountKeysOf<QtVocabulary>;
using SubAccountKeys = SubAccountKeysOf<QtVocabulary>;

inline constexpr CoreFunction<wire::api::DeriveMasterAccount> deriveMasterAccount;
inline constexpr CoreFunction<wire::api::DeriveSubAccount> deriveSubAccount;
inline constexpr CoreFunction<wire::api::GenerateMnemonic> generateMnemonic;
inline constexpr CoreFunction<wire::api::NormalizeUsername> normalizeUsername;
inline constexpr CoreFunction<wire::api::ValidateMnemonic> validateMnemonic;

}  // namespace velaro::app
