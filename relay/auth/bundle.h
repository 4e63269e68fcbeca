#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "http/message.h"

namespace velaro::relay {

// A SID's published keys: identity key, device key certificate, signed EK.
struct Bundle {
  Bytes ik;
  Bytes dk_pub;
  std::int64_t dk_created = 0;
  Bytes dk_sig;
  Bytes ek_pub;
  std::int64_t ek_created = 0;
  std::int64_t ek_expires = 0;
  Bytes ek_sig;
};

// The bundle object {"ik", "dk_cert": {...}, "ek": {...}}; ApiError 400 on its shape.
Bundle parse_bundle(const Json& body);
OrderedJson bundle_json(const Bundle& bundle);

// The checks a peer makes: the SID is the identity key's, the certificate is
// signed by the identity key, the EK by the device key and not expired.
// ApiError 400 "bad_bundle" naming the failed check.
void verify_bundle(const Bundle& bundle, std::string_view sid, std::int64_t now);

// 409 "created_went_back" when an upload would move a created time back:
// a new device key needs created above the old certificate's and not below
// the old EK's; an EK's created never goes back.
void check_replaces(const Bundle& old_bundle, const Bundle& new_bundle);

}  // namespace velaro::relay
