/*
 * Maps the group calls to functions from several API headers and instantiates the one handler list
 * that covers them. The bindings hold no state or code of their own; what a binding offers comes
 * from Wired, which is parameterized by the function's address. The split into headers does not
 * show in the module.
 */
#include "api/group/key_packages.h"
#include "api/group/membership.h"
#include "api/group/messages.h"
#include "api/group/payload.h"
#include "api/group/votes.h"
#include "dispatch/dispatch_table.h"

// The rows of the group module and the API functions they call.
namespace velaro::dispatch {

// wire::api holds the call types and velaro::api the functions, so both names have to be spelled
// out in a binding.
template <>
struct Binding<wire::api::DecodeGroupPayload> : Wired<&api::decode_group_payload> {};
template <>
struct Binding<wire::api::EncodeGroupPayload> : Wired<&api::encode_group_payload> {};
template <>
struct Binding<wire::api::GroupCheckDissolve> : Wired<&api::group_check_dissolve> {};
template <>
struct Binding<wire::api::GroupCheckVote> : Wired<&api::group_check_vote> {};
template <>
struct Binding<wire::api::GroupClearPending> : Wired<&api::group_clear_pending> {};
template <>
struct Binding<wire::api::GroupCommitLeave> : Wired<&api::group_commit_leave> {};
template <>
struct Binding<wire::api::GroupCommitProposal> : Wired<&api::group_commit_proposal> {};
template <>
struct Binding<wire::api::GroupCreate> : Wired<&api::group_create> {};
template <>
struct Binding<wire::api::GroupEncrypt> : Wired<&api::group_encrypt> {};
template <>
struct Binding<wire::api::GroupInfo> : Wired<&api::group_info> {};
template <>
struct Binding<wire::api::GroupJoin> : Wired<&api::group_join> {};
template <>
struct Binding<wire::api::GroupKeyPackage> : Wired<&api::group_key_package> {};
// Several call types here share a long prefix; the pairing is by exact type, so GroupKeyPackage
// and GroupKeyPackageSid are unrelated to the compiler.
template <>
struct Binding<wire::api::GroupKeyPackageSid> : Wired<&api::group_key_package_sid> {};
template <>
struct Binding<wire::api::GroupKeyPackageSupportsSingle> : Wired<&api::group_key_package_supports_single> {};
template <>
struct Binding<wire::api::GroupKeyPackageWithoutSingle> : Wired<&api::group_key_package_without_single> {};
template <>
struct Binding<wire::api::GroupLeave> : Wired<&api::group_leave> {};
template <>
struct Binding<wire::api::GroupMergePending> : Wired<&api::group_merge_pending> {};
// Bound separately from GroupProcessRun below: neither binding falls back on the other.
template <>
struct Binding<wire::api::GroupProcess> : Wired<&api::group_process> {};
template <>
struct Binding<wire::api::GroupProcessRun> : Wired<&api::group_process_run> {};
template <>
struct Binding<wire::api::GroupSelfUpdate> : Wired<&api::group_self_update> {};
template <>
struct Binding<wire::api::GroupVoteSign> : Wired<&api::group_vote_sign> {};

// An explicit instantiation like this may appear only once in the program, so no other file can
// repeat it for the group module.
template std::span<const HandlerEntry> module_handlers<wire::Module::group>();

}  // namespace velaro::dispatch
