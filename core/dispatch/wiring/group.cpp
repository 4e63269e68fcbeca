#include "api/group/payload.h"
#include "api/group/votes.h"
#include "dispatch/dispatch_table.h"

// The rows of the group module and the API functions they call.
namespace velaro::dispatch {

template <>
struct Binding<wire::api::DecodeGroupPayload> : Wired<&api::decode_group_payload> {};
template <>
struct Binding<wire::api::EncodeGroupPayload> : Wired<&api::encode_group_payload> {};
template <>
struct Binding<wire::api::GroupVoteSign> : Wired<&api::group_vote_sign> {};

template std::span<const HandlerEntry> module_handlers<wire::Module::group>();

}  // namespace velaro::dispatch
