#pragma once

#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "wire/messaging_records.h"

// Sealing and opening 1:1 envelopes.
namespace velaro::api {

Sealed seal_msg(Bytes sender_private, Bytes recipient_pub, std::string sid, std::string id, std::int64_t time,
                Bytes plaintext);
Bytes open_msg(Bytes recipient_private, Bytes sender_pub, std::string sid, std::string id, std::int64_t time,
               Bytes key_id, Bytes eph, Bytes nonce, Bytes ct);
Sealed seal_static(std::string kind, Bytes recipient_pub, std::string sid, std::string id, std::int64_t time,
                   Bytes plaintext);
Bytes open_static(std::string kind, Bytes recipient_private, std::string sid, std::string id,
                  std::int64_t time, Bytes key_id, Bytes eph, Bytes nonce, Bytes ct);

}  // namespace velaro::api
