/*
 * Converts key bundles between JSON and Bundle and decides whether an uploaded one is acceptable.
 * Parsing checks only the shape, verify_bundle the signatures and expiry, and check_replaces the
 * order of the created times against the bundle already held. The three are separate steps, so a
 * parsed Bundle has proved nothing about its signatures.
 */
#include "auth/bundle.h"

#include <limits>

#include "base/error.h"
#include "encoding/base64url.h"
#include "http/api_error.h"
#include "http/json_input.h"
#include "messaging/device_keys.h"

namespace velaro::relay {
namespace {

constexpr std::int64_t kTimeMax = std::numeric_limits<std::int64_t>::max();

[[noreturn]] void bad_bundle(const std::string& why) { throw ApiError(400, "bad_bundle", why); }

}  // namespace

// Fixes the decoded sizes at 32 bytes for keys and 64 for signatures. Times may be anything from
// zero up; how they relate to each other is not looked at here.
Bundle parse_bundle(const Json& body) {
  namespace in = json_input;
  Bundle out;
  out.ik = in::base64url(body, "ik", 32);
  const Json& cert = in::object(body, "dk_cert");
  out.dk_pub = in::base64url(cert, "dk_pub", 32);
  out.dk_created = in::integer(cert, "created", 0, kTimeMax);
  out.dk_sig = in::base64url(cert, "sig", 64);
  const Json& ek = in::object(body, "ek");
  out.ek_pub = in::base64url(ek, "pub", 32);
  out.ek_created = in::integer(ek, "created", 0, kTimeMax);
  out.ek_expires = in::integer(ek, "expires", 0, kTimeMax);
  out.ek_sig = in::base64url(ek, "sig", 64);
  return out;
}

OrderedJson bundle_json(const Bundle& bundle) {
  OrderedJson out = OrderedJson::object();
  out["ik"] = base64url_encode(bundle.ik);
  out["dk_cert"] = {{"dk_pub", base64url_encode(bundle.dk_pub)},
                    {"created", bundle.dk_created},
                    {"sig", base64url_encode(bundle.dk_sig)}};
  out["ek"] = {{"pub", base64url_encode(bundle.ek_pub)},
               {"created", bundle.ek_created},
               {"expires", bundle.ek_expires},
               {"sig", base64url_encode(bundle.ek_sig)}};
  return out;
}

// The same check every peer makes before it trusts a bundle.
void verify_bundle(const Bundle& bundle, std::string_view sid, std::int64_t now) {
  try {
    messaging::verify_bundle(sid, bundle.ik, bundle.dk_pub, bundle.dk_created, bundle.dk_sig, bundle.ek_pub,
                             bundle.ek_created, bundle.ek_expires, bundle.ek_sig, now);
  } catch (const Error& error) {
    // Turns the peer library's error into a 400 that keeps its message, so the uploader learns
    // which check failed.
    bad_bundle(error.message());
  }
}

void check_replaces(const Bundle& old_bundle, const Bundle& new_bundle) {
  const bool new_dk = new_bundle.dk_pub != old_bundle.dk_pub;
  // With an old certificate created at 100 and an old EK at 150, a new device key created at 120
  // is refused, since 120 is below 150, while 150 is accepted. If the device key stays the same,
  // 100 is accepted again and 99 is refused.
  const bool dk_back = new_dk ? new_bundle.dk_created <= old_bundle.dk_created ||
                                    new_bundle.dk_created < old_bundle.ek_created
                              : new_bundle.dk_created < old_bundle.dk_created;
  if (dk_back) throw ApiError(409, "created_went_back", "dk_cert.created is below what the relay holds");
  // An equal time passes, so uploading the same bundle again is not a conflict.
  if (new_bundle.ek_created < old_bundle.ek_created) {
    throw ApiError(409, "created_went_back", "ek.created is below what the relay holds");
  }
}

}  // namespace velaro::relay
