#pragma once

#include "base/bytes.h"
#include "wire/api/messaging.h"

// Key ids and the signatures of invites, relay requests and socket logins.
namespace velaro::api {

using SignInviteArgs = wire::api::SignInviteArgs<CoreVocabulary>;
using VerifyInviteArgs = wire::api::VerifyInviteArgs<CoreVocabulary>;
using SignRequestArgs = wire::api::SignRequestArgs<CoreVocabulary>;
using SignWsAuthArgs = wire::api::SignWsAuthArgs<CoreVocabulary>;

Bytes key_id_of(Bytes key);
Bytes sign_invite(SignInviteArgs args);
void verify_invite(VerifyInviteArgs args);
Bytes sign_request(SignRequestArgs args);
Bytes sign_ws_auth(SignWsAuthArgs args);

}  // namespace velaro::api
