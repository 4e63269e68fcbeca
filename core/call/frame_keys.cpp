/*
 * Derives two separate frame keys from one call key, one for each side's frames. Both HKDF calls
 * take the same call id and call key; only the info text differs, and that keeps the two results
 * apart.
 */
#include "call/frame_keys.h"

#include "base/error.h"
#include "call/call_key.h"
#include "crypto/kdf.h"

namespace velaro::call {

namespace {

constexpr std::size_t kFrameKeySize = 32;
// The call ratchet salt, then the side whose frames the key protects.
constexpr std::string_view kCallerInfo = "zq/talk/r7/caller";
constexpr std::string_view kCalleeInfo = "zq/talk/r7/callee";

}  // namespace

CallFrameKeys derive_call_frame_keys(ByteView call_key, std::string_view call_id) {
  // Checked first, so a wrong key size is what gets reported even when the call id is empty as
  // well.
  require_call_key(call_key);
  if (call_id.empty()) throw Error("call_id 不能为空");
  // The caller's key comes first; this order must match the members of CallFrameKeys.
  return {crypto::hkdf(crypto::HashAlg::Sha256, as_bytes(call_id), call_key, as_bytes(kCallerInfo),
                       kFrameKeySize),
          crypto::hkdf(crypto::HashAlg::Sha256, as_bytes(call_id), call_key, as_bytes(kCalleeInfo),
                       kFrameKeySize)};
}

}  // namespace velaro::call
