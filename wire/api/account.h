/*
 * Describes the account calls as types and holds no implementation: a Row ties a number and a name
 * to a mode, an argument record, a result and whether the call can fail. An argument record's
 * fields() returns member pointers, so generic code can walk the arguments in that order without
 * knowing their names. A new argument therefore needs both a member and an entry in the tuple.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "wire/account_records.h"
#include "wire/api_row.h"

// Rows of the API table: the account module.
namespace velaro::wire::api {

template <class V>
struct DeriveMasterAccountArgs {
  // A list of separate words, so a phrase typed as one string has to be split before the call.
  wire::ListOf<V, wire::StringOf<V>> words;
  static constexpr auto fields() {
    using R = DeriveMasterAccountArgs;
    return std::tuple{&R::words};
  }
};

using DeriveMasterAccount = wire::Row<18, "derive_master_account", wire::Mode::async, wire::Module::account,
                                      DeriveMasterAccountArgs, MasterAccountKeysOf, wire::Failure::can_fail>;

template <class V>
struct DeriveSubAccountArgs {
  // Has the same type as the key in MasterAccountKeysOf, so that result fits here without
  // conversion.
  wire::SecretOf<V> master_seed;
  wire::StringOf<V> username;
  wire::StringOf<V> password;
  static constexpr auto fields() {
    using R = DeriveSubAccountArgs;
    return std::tuple{&R::master_seed, &R::username, &R::password};
  }
};

using DeriveSubAccount = wire::Row<19, "derive_sub_account", wire::Mode::async, wire::Module::account,
                                   DeriveSubAccountArgs, SubAccountKeysOf, wire::Failure::can_fail>;

using GenerateMnemonic = wire::Row<43, "generate_mnemonic", wire::Mode::sync, wire::Module::account,
                                   wire::NoArgs, wire::StringListValue, wire::Failure::cannot_fail>;

// The row gives a string or a failure, so a caller has both outcomes to handle.
template <class V>
struct NormalizeUsernameArgs {
  wire::StringOf<V> username;
  static constexpr auto fields() {
    using R = NormalizeUsernameArgs;
    return std::tuple{&R::username};
  }
};

using NormalizeUsername = wire::Row<72, "normalize_username", wire::Mode::sync, wire::Module::account,
                                    NormalizeUsernameArgs, wire::StringValue, wire::Failure::can_fail>;

// Same argument as derive_master_account, but this row is sync, and success carries a list of
// strings and not a bool.
template <class V>
struct ValidateMnemonicArgs {
  wire::ListOf<V, wire::StringOf<V>> words;
  static constexpr auto fields() {
    using R = ValidateMnemonicArgs;
    return std::tuple{&R::words};
  }
};

using ValidateMnemonic = wire::Row<91, "validate_mnemonic", wire::Mode::sync, wire::Module::account,
                                   ValidateMnemonicArgs, wire::StringListValue, wire::Failure::can_fail>;

}  // namespace velaro::wire::api
