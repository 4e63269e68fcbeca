#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "wire/api_row.h"

// Rows of the API table: the account module.
namespace velaro::wire::api {

using DeriveMasterAccount = wire::Row<18, "derive_master_account", wire::Mode::async, wire::Module::account,
                                      wire::PendingTypes, wire::PendingTypes, wire::Failure::can_fail>;

using DeriveSubAccount = wire::Row<19, "derive_sub_account", wire::Mode::async, wire::Module::account,
                                   wire::PendingTypes, wire::PendingTypes, wire::Failure::can_fail>;

using GenerateMnemonic = wire::Row<43, "generate_mnemonic", wire::Mode::sync, wire::Module::account,
                                   wire::NoArgs, wire::StringListValue, wire::Failure::cannot_fail>;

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
