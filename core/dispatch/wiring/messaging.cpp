/*
 * Pairs the messaging call types with API functions from five headers and then instantiates the
 * module's handler list. Everything is settled at compile time: a call type selects its Binding,
 * and the Binding inherits its behavior from Wired for the named function. The bindings are
 * independent of each other, so their order has no effect as long as they all precede the last
 * line.
 */
#include "api/messaging/keys.h"
#include "api/messaging/message_bodies.h"
#include "api/messaging/pin.h"
#include "api/messaging/sealing.h"
#include "api/messaging/signing.h"
#include "dispatch/dispatch_table.h"

// The rows of the messaging module and the API functions they call.
namespace velaro::dispatch {

// The function name has to denote a single function: Wired takes the address of functions with
// differing signatures, so an added overload would leave the compiler unable to choose one.
template <>
struct Binding<wire::api::DecodeMessage> : Wired<&api::decode_message> {};
template <>
struct Binding<wire::api::EncodeCard> : Wired<&api::encode_card> {};
template <>
struct Binding<wire::api::EncodeEdit> : Wired<&api::encode_edit> {};
template <>
struct Binding<wire::api::EncodeFk> : Wired<&api::encode_fk> {};
template <>
struct Binding<wire::api::EncodeGroupLink> : Wired<&api::encode_group_link> {};
template <>
struct Binding<wire::api::EncodeIntro> : Wired<&api::encode_intro> {};
template <>
struct Binding<wire::api::EncodeKeybookMsg> : Wired<&api::encode_keybook_msg> {};
template <>
struct Binding<wire::api::EncodeLink> : Wired<&api::encode_link> {};
template <>
struct Binding<wire::api::EncodeLocation> : Wired<&api::encode_location> {};
template <>
struct Binding<wire::api::EncodeMedia> : Wired<&api::encode_media> {};
// Four call types deal with a pin under similar names besides this one: OpenPin, PinHint, SealPin
// and WithPin. Each needs its own binding.
template <>
struct Binding<wire::api::EncodePin> : Wired<&api::encode_pin> {};
template <>
struct Binding<wire::api::EncodeReaction> : Wired<&api::encode_reaction> {};
template <>
struct Binding<wire::api::EncodeRecall> : Wired<&api::encode_recall> {};
template <>
struct Binding<wire::api::EncodeReceipt> : Wired<&api::encode_receipt> {};
template <>
struct Binding<wire::api::EncodeSealed> : Wired<&api::encode_sealed> {};
template <>
struct Binding<wire::api::EncodeSystem> : Wired<&api::encode_system> {};
template <>
struct Binding<wire::api::EncodeText> : Wired<&api::encode_text> {};
// Belongs to this module's bindings although its name starts like those in group.cpp. A call type
// can be specialized only once in the program, so a move means removing it here.
template <>
struct Binding<wire::api::GroupLinkAuth> : Wired<&api::group_link_auth> {};
template <>
struct Binding<wire::api::KeyIdOf> : Wired<&api::key_id_of> {};
template <>
struct Binding<wire::api::NewDeviceKeys> : Wired<&api::new_device_keys> {};
template <>
struct Binding<wire::api::NewEk> : Wired<&api::new_ek> {};
template <>
struct Binding<wire::api::NewFk> : Wired<&api::new_fk> {};
template <>
struct Binding<wire::api::NewKeybook> : Wired<&api::new_keybook> {};
template <>
struct Binding<wire::api::OpenMsg> : Wired<&api::open_msg> {};
template <>
struct Binding<wire::api::OpenPin> : Wired<&api::open_pin> {};
template <>
struct Binding<wire::api::OpenStatic> : Wired<&api::open_static> {};
template <>
struct Binding<wire::api::PinHint> : Wired<&api::pin_hint> {};
// Seal and open calls are bound one by one; nothing in this table links SealMsg to OpenMsg, so a
// change to one function's signature does not show up at the other's binding.
template <>
struct Binding<wire::api::SealMsg> : Wired<&api::seal_msg> {};
template <>
struct Binding<wire::api::SealPin> : Wired<&api::seal_pin> {};
template <>
struct Binding<wire::api::SealStatic> : Wired<&api::seal_static> {};
template <>
struct Binding<wire::api::SignInvite> : Wired<&api::sign_invite> {};
template <>
struct Binding<wire::api::SignRequest> : Wired<&api::sign_request> {};
template <>
struct Binding<wire::api::SignWsAuth> : Wired<&api::sign_ws_auth> {};
template <>
struct Binding<wire::api::VerifyBundle> : Wired<&api::verify_bundle> {};
template <>
struct Binding<wire::api::VerifyFk> : Wired<&api::verify_fk> {};
template <>
struct Binding<wire::api::VerifyIntro> : Wired<&api::verify_intro> {};
template <>
struct Binding<wire::api::VerifyInvite> : Wired<&api::verify_invite> {};
template <>
struct Binding<wire::api::VerifyKeybook> : Wired<&api::verify_keybook> {};
// The with_ functions are bound exactly like the encoders, with no extra members in their
// bindings.
template <>
struct Binding<wire::api::WithBurn> : Wired<&api::with_burn> {};
template <>
struct Binding<wire::api::WithGid> : Wired<&api::with_gid> {};
template <>
struct Binding<wire::api::WithNotice> : Wired<&api::with_notice> {};
template <>
struct Binding<wire::api::WithPin> : Wired<&api::with_pin> {};
template <>
struct Binding<wire::api::WithReply> : Wired<&api::with_reply> {};
template <>
struct Binding<wire::api::WithSenderName> : Wired<&api::with_sender_name> {};
// Emits the handler list here, where the specializations above are visible. One declared after
// this point would come too late for it.
template std::span<const HandlerEntry> module_handlers<wire::Module::messaging>();

}  // namespace velaro::dispatch
