#include "api/account/account.h"

#include "dispatch/dispatch_table.h"

// The rows of the account module and the API functions they call.
namespace velaro::dispatch {

template <>
struct Binding<wire::api::DeriveMasterAccount> : Wired<&api::derive_master_account> {};
template <>
struct Binding<wire::api::DeriveSubAccount> : Wired<&api::derive_sub_account> {};
template <>
struct Binding<wire::api::GenerateMnemonic> : Wired<&api::generate_mnemonic> {};
template <>
struct Binding<wire::api::NormalizeUsername> : Wired<&api::normalize_username> {};
template <>
struct Binding<wire::api::ValidateMnemonic> : Wired<&api::validate_mnemonic> {};
template std::span<const HandlerEntry> module_handlers<wire::Module::account>();

}  // namespace velaro::dispatch
