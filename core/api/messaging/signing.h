#pragma once

#include <cstdint>
#include <string>

#include "base/bytes.h"

// Key ids and the signatures of invites, relay requests and socket logins.
namespace velaro::api {

Bytes key_id_of(Bytes key);
Bytes sign_invite(Bytes seed, std::string sid, std::string username, std::int64_t expires, std::string token);
void verify_invite(Bytes public_key, std::string sid, std::string username, std::int64_t expires,
                   std::string token, Bytes signature);
Bytes sign_request(Bytes seed, std::string method, std::string path, std::int64_t time, Bytes body);
Bytes sign_ws_auth(Bytes seed, std::string sid, std::string nonce, std::int64_t time);

}  // namespace velaro::api
