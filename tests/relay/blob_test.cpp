/*
 * Exercises the relay's stored ciphertext end to end: a signed create request announces size and
 * hash, the answer hands out upload and download URLs, the bytes go to those URLs, and a signed
 * delete or a sweep takes them away. The fixture keeps one registered owner who signs the creates;
 * uploads and downloads go by URL without account headers. Bytes above 5242880 travel as parts and
 * need a signed completion call before they can be downloaded. Expiry is tested by skewing the
 * relay's clock through injected faults, so steps that set, sweep and clear the skew must keep
 * their order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "crypto/hash.h"
#include "crypto/random.h"
#include "encoding/base64url.h"
#include "relay_fixture.h"

namespace velaro::relay_client {
namespace VELARO_FILE_SCOPE {

// Each test gets a new fixture object and so a new owner; blobs of one test cannot be deleted with
// the account of another.
class BlobTest : public RelayTest {
 protected:
  void SetUp() override {
    RelayTest::SetUp();
    owner_ = std::make_unique<TestAccount>(registered_account());
  }

  // Announces the same length as size and ct_size and derives multipart from it: 5242880 bytes are
  // still a single upload, 5242881 become multipart. The moment field is left out entirely unless
  // the caller passes a value, so the default case tests an absent field rather than false.
  HttpReply create(const std::string& kind, const std::string& bytes, std::optional<bool> moment = std::nullopt) {
    Json body = {{"size", bytes.size()},
                 {"ct_size", bytes.size()},
                 {"ct_sha256", base64url_encode(crypto::sha256(as_bytes(bytes)))},
                 {"multipart", bytes.size() > 5242880}};
    if (moment) body["moment"] = *moment;
    return signed_request(*owner_, "POST", "/v1/" + kind, body.dump());
  }

  // Sends no account signature, because the upload URL carries its own; that is why altering the
  // URL's end is enough to get a 403 in the single upload test.
  HttpReply put(const std::string& url, const std::string& bytes) {
    return http_->request_url("PUT", url, bytes, {{"Content-Type", "application/octet-stream"}});
  }

  // Held by pointer because the account is only made in SetUp, after the fixture object itself has
  // been constructed.
  std::unique_ptr<TestAccount> owner_;
};

// The bytes are arbitrary and may include NUL, so the result has to be handled by its length, not
// as a C string.
std::string random_text(std::size_t size) {
  const Bytes bytes = crypto::random_bytes(size);
  return std::string(bytes.begin(), bytes.end());
}

// Without a slash rfind gives npos, npos + 1 wraps to 0, and the whole string comes back.
std::string last_segment(const std::string& url) { return url.substr(url.rfind('/') + 1); }

TEST_F(BlobTest, SingleUploadDownloadAndDelete) {
  const std::string bytes = random_text(1000);
  const HttpReply created = create("blob", bytes);
  ASSERT_EQ(created.status, 200) << created.body;
  const Json answer = created.json();
  const std::string id = answer["blob_id"];
  const std::string download = answer["download_url"];
  EXPECT_EQ(last_segment(download), id);
  EXPECT_TRUE(download.starts_with("https://localhost:"));
  // The ten seconds of tolerance absorb the time between the relay's stamp and this clock reading.
  EXPECT_NEAR(answer["expires_at"].get<double>(), static_cast<double>(unix_now() + 30 * 86400), 10);
  EXPECT_EQ(answer["upload"]["headers"], Json({{"content-type", "application/octet-stream"}}));

  EXPECT_EQ(http_->request_url("GET", download).status, 404);  // not uploaded yet
  const std::string url = answer["upload"]["url"];
  // 999 bytes against an announced 1000. The refused attempts from here on must leave the upload
  // open, since the same URL has to accept the right bytes afterwards.
  EXPECT_EQ(put(url, bytes.substr(1)).error_code(), "size_mismatch");
  std::string altered = bytes;
  altered[0] = static_cast<char>(altered[0] ^ 1);
  // One flipped bit keeps the length at 1000, so the size check passes and the hash check is the
  // one that answers.
  EXPECT_EQ(put(url, altered).error_code(), "hash_mismatch");
  // The signature's last two characters changed (they may be "AA" already).
  const std::string tail = url.ends_with("AA") ? "BB" : "AA";
  EXPECT_EQ(put(url.substr(0, url.size() - 2) + tail, bytes).status, 403);
  ASSERT_EQ(put(url, bytes).status, 200);
  // The URL works once: even identical bytes are a conflict after a stored upload.
  EXPECT_EQ(put(url, bytes).status, 409);

  const HttpReply got = http_->request_url("GET", download);
  ASSERT_EQ(got.status, 200);
  EXPECT_EQ(got.body, bytes);
  EXPECT_EQ(got.header("content-length"), std::to_string(bytes.size()));

  const TestAccount other = registered_account();
  // The refused deletes come before the owner's own, while the blob still exists. Another account
  // gets 403, whereas the right owner under the wrong kind gets 404, so an id is only found under
  // the kind it was created with.
  EXPECT_EQ(signed_request(other, "DELETE", "/v1/blob/" + id).status, 403);
  EXPECT_EQ(signed_request(*owner_, "DELETE", "/v1/transfer/" + id).status, 404);
  EXPECT_EQ(signed_request(*owner_, "DELETE", "/v1/blob/" + id).status, 200);
  EXPECT_EQ(signed_request(*owner_, "DELETE", "/v1/blob/" + id).status, 404);
  EXPECT_EQ(http_->request_url("GET", download).status, 404);
}

TEST_F(BlobTest, MultipartUploadJoinsThePartsInOrder) {
  // One byte over the single-upload bound, which gives the smallest two-part upload: 5242880 bytes
  // and then 1 byte.
  const std::string bytes = random_text(5242881);
  const HttpReply created = create("transfer", bytes);
  ASSERT_EQ(created.status, 200) << created.body;
  const Json answer = created.json();
  ASSERT_TRUE(answer.contains("id"));
  const Json& upload = answer["upload"];
  EXPECT_EQ(upload["part_size"], 5242880);
  ASSERT_EQ(upload["parts"].size(), 2u);

  Json parts = Json::array();
  for (const Json& part : upload["parts"]) {
    const std::int64_t n = part["part_number"];
    // Part numbers start at 1. Part 2 starts at offset 5242880, and substr cuts its length down to
    // the one byte that is left.
    const std::string slice = bytes.substr(static_cast<std::size_t>((n - 1) * 5242880), 5242880);
    const HttpReply reply = put(part["url"], slice);
    ASSERT_EQ(reply.status, 200) << reply.body;
    const auto etag = reply.header("etag");
    ASSERT_TRUE(etag && etag->front() == '"' && etag->back() == '"');
    // The etag goes back exactly as received, quotes included.
    parts.push_back({{"part_number", n}, {"etag", *etag}});
  }
  const std::string path = "/v1/transfer/" + answer["id"].get<std::string>() + "/complete";
  Json wrong = parts;
  // The replacement is quoted like a real etag, so its value is what is wrong. Both refused
  // completions must leave the upload intact, because the correct one follows on the same
  // upload_id.
  wrong[1]["etag"] = "\"0\"";
  EXPECT_EQ(signed_request(*owner_, "POST", path, Json({{"upload_id", upload["upload_id"]}, {"parts", wrong}}).dump())
                .error_code(),
            "bad_parts");
  EXPECT_EQ(signed_request(*owner_, "POST", path, Json({{"upload_id", "other"}, {"parts", parts}}).dump()).status,
            400);
  const HttpReply done =
      signed_request(*owner_, "POST", path, Json({{"upload_id", upload["upload_id"]}, {"parts", parts}}).dump());
  ASSERT_EQ(done.status, 200) << done.body;
  EXPECT_EQ(done.json()["download_url"], answer["download_url"]);
  const HttpReply got = http_->request_url("GET", answer["download_url"]);
  ASSERT_EQ(got.status, 200);
  // Compared inside EXPECT_TRUE so that a mismatch does not print two bodies of 5 MB each.
  EXPECT_TRUE(got.body == bytes);
  EXPECT_EQ(got.header("content-length"), std::to_string(bytes.size()));
}

// Parts in any order, and parts stored again, are joined as they are stored
// last; the announced hash is checked against exactly that.
TEST_F(BlobTest, MultipartCompletionChecksThePartsAsStored) {
  const struct {
    const char* what;
    std::vector<int> order;  // part numbers as uploaded; negative: altered bytes
    const char* outcome;
  } cases[] = {
      {"in order", {1, 2, 3}, ""},
      {"last part first", {3, 1, 2}, ""},
      {"a part again with the same bytes", {1, 2, 1, 3}, ""},
      {"a part altered after the ones behind it", {1, 2, 3, -1}, "hash_mismatch"},
      {"an altered part put right", {-2, 1, 2, 3}, ""},
      {"an early part altered", {-3, 1, 2}, "hash_mismatch"},
  };
  // Three parts: two full ones and a last one of 100 bytes.
  const std::string bytes = random_text(2 * 5242880 + 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HttpReply created = create("blob", bytes);
    ASSERT_EQ(created.status, 200) << created.body;
    const Json answer = created.json();
    const Json& upload = answer["upload"];
    std::map<std::int64_t, std::string> etags;
    for (const int signed_number : c.order) {
      const std::int64_t n = std::abs(signed_number);
      std::string slice = bytes.substr(static_cast<std::size_t>((n - 1) * 5242880), 5242880);
      // Index 7 exists in every part, the 100-byte one too. The altered slice keeps its length,
      // and its PUT still answers 200; the damage only shows at completion.
      if (signed_number < 0) slice[7] = static_cast<char>(slice[7] ^ 1);
      const HttpReply reply = put(upload["parts"][static_cast<std::size_t>(n - 1)]["url"], slice);
      ASSERT_EQ(reply.status, 200) << reply.body;
      // A part uploaded again overwrites its etag, so completion names the last stored version.
      // For the order 1, 2, 3, -1 that is the altered part 1.
      etags[n] = *reply.header("etag");
    }
    Json parts = Json::array();
    // The map iterates by ascending part number, so the completion list is sorted even when part 3
    // was uploaded first.
    for (const auto& [n, etag] : etags) parts.push_back({{"part_number", n}, {"etag", etag}});
    const std::string path = "/v1/blob/" + answer["blob_id"].get<std::string>() + "/complete";
    const HttpReply done =
        signed_request(*owner_, "POST", path, Json({{"upload_id", upload["upload_id"]}, {"parts", parts}}).dump());
    // An outcome with a first character is the error code to expect, and the blob must then stay
    // undownloadable; otherwise completion has to succeed.
    if (*c.outcome) {
      EXPECT_EQ(done.error_code(), c.outcome);
      EXPECT_EQ(http_->request_url("GET", answer["download_url"]).status, 404);
    } else {
      ASSERT_EQ(done.status, 200) << done.body;
      EXPECT_TRUE(http_->request_url("GET", answer["download_url"]).body == bytes);
    }
  }
}

TEST_F(BlobTest, CreateRequestsAreChecked) {
  const std::string hash = base64url_encode(crypto::sha256(as_bytes(std::string("x"))));
  // Each body breaks one thing, among them a length one byte too long for a single upload, a
  // 10-byte multipart upload, a hash that decodes to 3 bytes instead of 32, and a missing hash.
  const std::vector<Json> bodies = {
      {{"size", 1}, {"ct_size", 0}, {"ct_sha256", hash}, {"multipart", false}},
      {{"size", 1}, {"ct_size", 5242881}, {"ct_sha256", hash}, {"multipart", false}},
      {{"size", 1}, {"ct_size", 10}, {"ct_sha256", hash}, {"multipart", true}},
      {{"size", 1}, {"ct_size", 209780737}, {"ct_sha256", hash}, {"multipart", true}},
      {{"size", 1}, {"ct_size", 10}, {"ct_sha256", "AAAA"}, {"multipart", false}},
      {{"size", 1}, {"ct_size", 10}, {"multipart", false}},
  };
  for (const Json& body : bodies) {
    EXPECT_EQ(signed_request(*owner_, "POST", "/v1/blob", body.dump()).status, 400) << body;
  }
  // The other fields are well formed, so the 400 is due to moment, which a transfer does not take.
  const Json moment_transfer = {{"size", 1}, {"ct_size", 1}, {"ct_sha256", hash}, {"multipart", false},
                                {"moment", true}};
  EXPECT_EQ(signed_request(*owner_, "POST", "/v1/transfer", moment_transfer.dump()).status, 400);
  // This body is also invalid, yet the answer is 401 and not 400: the signature is checked before
  // the content.
  EXPECT_EQ(http_->request("POST", "/v1/blob", bodies[0].dump()).status, 401);  // unsigned
}

TEST_F(BlobTest, MomentBlobsLiveSevenDaysAndExpiredBlobsAreGone) {
  const std::string bytes = random_text(10);
  const Json answer = create("blob", bytes, true).json();
  EXPECT_NEAR(answer["expires_at"].get<double>(), static_cast<double>(unix_now() + 7 * 86400), 10);
  ASSERT_EQ(put(answer["upload"]["url"], bytes).status, 200);
  ASSERT_EQ(http_->request_url("GET", answer["download_url"]).status, 200);

  // Eight days is one past the seven-day life. The download already fails here, before the sweep
  // has run.
  ASSERT_EQ(set_faults({{"clock_skew", 8 * 86400}}).status, 200);
  EXPECT_EQ(http_->request_url("GET", answer["download_url"]).status, 404);
  ASSERT_EQ(http_->request("POST", "/test/sweep").status, 200);
  // With the skew cleared the blob would be within its seven days again, so the 404 that follows
  // proves removal and not mere expiry.
  ASSERT_EQ(set_faults(Json::object()).status, 200);
  EXPECT_EQ(http_->request_url("GET", answer["download_url"]).status, 404);  // swept for good
}

TEST_F(BlobTest, AnUploadUnfinishedForADayIsDropped) {
  const std::string bytes = random_text(10);
  const Json answer = create("blob", bytes).json();
  // One minute past the day, so the limit is clearly crossed. The skew is cleared before the PUT,
  // which therefore fails because the upload was dropped.
  ASSERT_EQ(set_faults({{"clock_skew", 86400 + 60}}).status, 200);
  ASSERT_EQ(http_->request("POST", "/test/sweep").status, 200);
  ASSERT_EQ(set_faults(Json::object()).status, 200);
  EXPECT_EQ(put(answer["upload"]["url"], bytes).status, 403);
}

TEST_F(BlobTest, AnExpiredAppPayloadIsMarkedGoneInTheQueue) {
  const std::string bytes = random_text(10);
  const Json answer = create("blob", bytes, true).json();
  ASSERT_EQ(put(answer["upload"]["url"], bytes).status, 200);
  const TestGroup group;
  ASSERT_EQ(create_group(group).status, 200);
  // Both messages point to the same blob, so any difference between them later comes from their
  // kind alone.
  const Json ref = {{"url", answer["download_url"]}, {"ct_sha256", base64url_encode(crypto::sha256(as_bytes(bytes)))}};
  for (const char* kind : {"app", "proposal"}) {
    const Json body = {{"id", RelayTest::new_uuid()}, {"epoch", 0}, {"kind", kind}, {"data_ref", ref}};
    ASSERT_EQ(post_group(group, group.token(), body).status, 200);
  }
  // Opens a socket anew on each call and reads the two messages in the order they were posted. The
  // first is taken in its own statement because the evaluation order of function arguments is
  // unspecified.
  auto subscribe = [&] {
    auto socket = group_socket(group, group.token(), 0);
    socket->expect("group_ready");
    Json first = socket->expect("group_msg");
    return std::make_pair(first, socket->expect("group_msg"));
  };
  const auto [fresh_app, fresh_proposal] = subscribe();
  EXPECT_FALSE(fresh_app.contains("gone"));
  // The payload is taken away by a delete here, without moving the clock. The app message keeps
  // its data_ref and gains the mark; the proposal stays unmarked.
  ASSERT_EQ(signed_request(*owner_, "DELETE", "/v1/blob/" + answer["blob_id"].get<std::string>()).status, 200);
  const auto [app, proposal] = subscribe();
  EXPECT_EQ(app["gone"], true);
  EXPECT_EQ(app["data_ref"], ref);
  EXPECT_FALSE(proposal.contains("gone"));
}

}  // namespace
}  // namespace velaro::relay_client
