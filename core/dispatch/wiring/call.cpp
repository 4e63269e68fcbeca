/*
 * Ties wire call types to the API functions that serve them: each Binding derives from Wired with
 * the function's address as its template argument, and the last line instantiates the handler list
 * of the call module.
 */
#include "api/call/call.h"

#include "dispatch/dispatch_table.h"

// The rows of the call module and the API functions they call.
namespace velaro::dispatch {

template <>
struct Binding<wire::api::DecodeCallAnswer> : Wired<&api::decode_call_answer> {};
template <>
struct Binding<wire::api::DecodeCallEnd> : Wired<&api::decode_call_end> {};
template <>
struct Binding<wire::api::DecodeCallIce> : Wired<&api::decode_call_ice> {};
template <>
struct Binding<wire::api::DecodeCallOffer> : Wired<&api::decode_call_offer> {};
template <>
struct Binding<wire::api::DeriveCallFrameKeys> : Wired<&api::derive_call_frame_keys> {};
template <>
struct Binding<wire::api::EncodeCallAnswer> : Wired<&api::encode_call_answer> {};
template <>
struct Binding<wire::api::EncodeCallEnd> : Wired<&api::encode_call_end> {};
template <>
struct Binding<wire::api::EncodeCallIce> : Wired<&api::encode_call_ice> {};
template <>
struct Binding<wire::api::EncodeCallOffer> : Wired<&api::encode_call_offer> {};
// Stays below the bindings: C++ wants a specialization declared before the first use that would
// instantiate it.
template std::span<const HandlerEntry> module_handlers<wire::Module::call>();

}  // namespace velaro::dispatch
