/*
 * Reads the signature headers of a request and checks time and signature for HTTP requests and
 * socket logins. Reading proves only that the headers are well formed; a caller still has to run
 * check_fresh and verify_request on the result. Both schemes end in verifies, which rebuilds
 * nothing itself but takes the finished signed text.
 */
#include "auth/signatures.h"

#include <charconv>

#include "account/signatures.h"
#include "account/signed_text.h"
#include "auth/identifiers.h"
#include "base/error.h"
#include "encoding/base64url.h"
#include "http/api_error.h"

namespace velaro::relay {
namespace {

constexpr std::size_t kSignatureSize = 64;

[[noreturn]] void unauthorized(const std::string& why) { throw ApiError(401, "unauthorized", why); }

// Turns the throwing verifier into a yes or no, so every Error it raises counts as a signature
// that does not verify.
bool verifies(ByteView dk_pub, std::string_view item, std::string_view text, ByteView sig) {
  try {
    account::ed25519_verify(dk_pub, item, text, sig);
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace

SignedHeaders read_signed_headers(const Request& request) {
  auto sid = request.header("x-im-sid");
  auto ts = request.header("x-im-ts");
  auto sig = request.header("x-im-sig");
  if (!sid || !ts || !sig) unauthorized("X-IM-SID, X-IM-TS and X-IM-Sig are required");
  if (!is_sid(*sid)) unauthorized("X-IM-SID is not a SID");

  SignedHeaders out;
  out.sid = *sid;
  const char* end = ts->data() + ts->size();
  auto [ptr, ec] = std::from_chars(ts->data(), end, out.ts);
  // The number must fill the whole header: "12x" stops before the end and is refused, as are a
  // leading space and a plus sign.
  if (ts->empty() || ec != std::errc() || ptr != end) unauthorized("X-IM-TS must be decimal seconds");
  // 64 bytes take 86 characters of unpadded base64url, so anything longer is refused before
  // decoding.
  auto decoded = sig->size() <= 86 ? base64url_decode(*sig) : std::nullopt;
  if (!decoded || decoded->size() != kSignatureSize) unauthorized("X-IM-Sig must be a base64url signature");
  out.sig = std::move(*decoded);
  return out;
}

void check_fresh(std::int64_t ts, std::int64_t now, std::int64_t window) {
  // Both ends are allowed: with now 1000 and a window of 60, 940 and 1060 pass, 939 and 1061 do
  // not. The sums use only the relay's own values, so an extreme ts from a header cannot overflow
  // them.
  if (ts < now - window || ts > now + window) {
    throw ApiError(401, "stale_timestamp", "X-IM-TS is more than " + std::to_string(window) +
                                               " s away from the relay time " + std::to_string(now));
  }
}

void verify_request(const Request& request, const SignedHeaders& signed_headers, ByteView dk_pub) {
  const std::string text =
      account::request_text(request.method, request.path, signed_headers.ts, as_bytes(request.body));
  if (!verifies(dk_pub, "X-IM-Sig", text, signed_headers.sig)) {
    throw ApiError(401, "bad_signature", "X-IM-Sig does not verify under the device key of " + signed_headers.sid);
  }
}

// Judges the signature alone. ts is part of the signed text but is not compared with the clock
// here.
bool ws_auth_valid(std::string_view sid, std::string_view nonce, std::int64_t ts, ByteView sig, ByteView dk_pub) {
  return verifies(dk_pub, "ws-auth", account::ws_auth_text(sid, nonce, ts), sig);
}

}  // namespace velaro::relay
