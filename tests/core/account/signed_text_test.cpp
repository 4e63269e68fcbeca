/*
 * Pins the exact text that each builder produces for signing, by comparing it with a literal. The
 * texts share one layout: a tag beginning with "im/", then the fields joined by line feeds, with
 * none after the last field.
 */
#include "account/signed_text.h"

#include <gtest/gtest.h>

namespace velaro::account {
namespace VELARO_FILE_SCOPE {

const Bytes kKey(32, 0xfb);  // base64url "-_v7…"
// 32 bytes give 43 characters without padding: ten groups of "-_v7" for 30 bytes, then "-_s" for
// the last two.
const std::string kKeyText = "-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_s";

TEST(SignedText, EachTextLineByLine) {
  struct Case {
    std::string built;
    std::string expected;
  };
  const Case cases[] = {
      {dk_cert_text("SID1", kKey, 1700000000), "im/dk-cert\nSID1\n" + kKeyText + "\n1700000000"},
      {ek_sign_text("SID1", kKey, 10, 20), "im/ek\nSID1\n" + kKeyText + "\n10\n20"},
      {fk_sign_text("OWNER", "PEER", kKey, -5, 0), "im/fk\nOWNER\nPEER\n" + kKeyText + "\n-5\n0"},
      {keybook_sign_text("OWNER", "PEER", 18446744073709551615ULL, 1, 2, Bytes(64, 0), Bytes(16, 0xff)),
       "im/keybook\nOWNER\nPEER\n18446744073709551615\n1\n2\n" + std::string(86, 'A') + "\n" +
           "_____________________w"},
      {invite_text("SID1", "小明 x", -1, "tok"), "im/invite\nSID1\n小明 x\n-1\ntok"},
      {ws_auth_text("SID1", "nonce\nwith line", INT64_MIN), "im/ws-auth\nSID1\nnonce\nwith line\n-9223372036854775808"},
  };
  // Fields go in as they are: the line feed inside the nonce is kept unescaped, and numbers are
  // plain decimal up to both 64-bit limits.
  for (const auto& c : cases) EXPECT_EQ(c.built, c.expected);
}

// The body enters the text only as its base64url SHA-256, so an empty body still fills the last
// line.
TEST(SignedText, RequestOfAnEmptyBodyEndsInTheDigestOfNothing) {
  EXPECT_EQ(request_text("GET", "/v1/abc/bundle", 42, {}),
            "im/v1\nGET\n/v1/abc/bundle\n42\n47DEQpj8HBSa-_TImW-5JCeuQeRkm5NMpJWZG3hSuFU");
  EXPECT_EQ(request_text("PUT", "/v1/x/push", 1, as_bytes("{}")),
            "im/v1\nPUT\n/v1/x/push\n1\nRBNvo1WzZ4oRRq0W9-hknpT7T8If536DEMBg9hyq_4o");
}

}  // namespace
}  // namespace velaro::account
