#include "api/messaging/signing.h"
#include "dispatch/dispatch_table.h"

// The rows of the messaging module and the API functions they call.
namespace velaro::dispatch {

template <>
struct Binding<wire::api::KeyIdOf> : Wired<&api::key_id_of> {};
template <>
struct Binding<wire::api::SignInvite> : Wired<&api::sign_invite> {};
template <>
struct Binding<wire::api::VerifyInvite> : Wired<&api::verify_invite> {};
template <>
struct Binding<wire::api::SignRequest> : Wired<&api::sign_request> {};
template <>
struct Binding<wire::api::SignWsAuth> : Wired<&api::sign_ws_auth> {};
template <>
std::span<const HandlerEntry> module_handlers<wire::Module::messaging>() {
  static constexpr auto handlers = handlers_of_module<wire::Module::messaging>();
  return handlers;
}

}  // namespace velaro::dispatch
