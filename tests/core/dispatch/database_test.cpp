/*
 * Drives a database through the C entry points and checks the bytes that come back on each port.
 * SetUp opens a database in a temporary folder and keeps the returned handle; start() takes a
 * hold, sends a method call and returns the port to wait on. The first byte of an answer is its
 * outcome, 0 for success. Each test drops the opening hold itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "call_support.h"
#include "exports.h"
#include "support/temp_folder.h"
#include "wire/api/db.h"

// The database rows through the exported entry points, as the app calls them.
namespace velaro::dispatch::testing {
namespace VELARO_FILE_SCOPE {

class Database : public ::testing::Test {
 protected:
  void SetUp() override {
    PostBox::instance().open();
    const SecretBytes seed = SecretBytes::copy_of(Bytes(64, 7));
    Bytes args = encoded(seed);
    append(args, encoded(folder_.file("state.db")));
    const Bytes opened = post(wire::api::OpenDb::id, args, next_port_++);
    // One outcome byte, the 8-byte handle and 4 more bytes make 13. A wrong size must stop the
    // test here, since the slice below starts at offset 9.
    ASSERT_EQ(opened.size(), 13u);
    EXPECT_EQ(opened[0], 0);
    EXPECT_EQ(Bytes(opened.begin() + 9, opened.end()), (Bytes{0xA8, 0, 0, 0}));
    wire::Reader reader(ByteView(opened).subspan(1));
    handle_ = wire::decode<std::uint64_t>(reader);
    EXPECT_NE(handle_, 0u);
  }

  Bytes post(std::int32_t id, const Bytes& args, std::int64_t port) {
    const ArgumentBytes buffer = raw_arguments(args, static_cast<std::int32_t>(args.size()));
    core_dispatch_primary(id, port, buffer.data, buffer.capacity, buffer.length);
    return PostBox::instance().wait_for(port);
  }

  // A method call: the app lends the handle one hold for it.
  std::int64_t start(std::int32_t id, Bytes args_after_handle) {
    // The call gives this hold back when it ends, so the hold from opening remains for the test to
    // release.
    core_localdb_retain(handle_);
    Bytes args = encoded(handle_);
    append(args, args_after_handle);
    const ArgumentBytes buffer = raw_arguments(args, static_cast<std::int32_t>(args.size()));
    const std::int64_t port = next_port_++;
    core_dispatch_primary(id, port, buffer.data, buffer.capacity, buffer.length);
    return port;
  }

  Bytes save_state(const std::string& json) {
    Bytes args = encoded(json);
    append(args, encoded(std::vector<FriendChanges>{}));
    return args;
  }

  velaro::testing::TempFolder folder_;
  std::uint64_t handle_ = 0;
  std::int64_t next_port_ = 1;
};

TEST_F(Database, AFreshDatabaseHasNoState) {
  // The second 0 says that no state is stored; a stored one comes back as 1 followed by the
  // encoded text.
  EXPECT_EQ(PostBox::instance().wait_for(start(wire::api::LocalDbState::id, {})), (Bytes{0, 0}));
  core_localdb_release(handle_);
}

TEST_F(Database, CallsOnOneHandleRunInTheOrderTheyWereMade) {
  std::vector<std::pair<std::int64_t, std::string>> reads;
  for (int i = 0; i < 30; ++i) {
    // The save's port is dropped unread: the read queued right behind it must already see the
    // value, so read 7 answers with 7.
    start(wire::api::LocalDbSaveState::id, save_state("{\"n\":" + std::to_string(i) + "}"));
    reads.emplace_back(start(wire::api::LocalDbState::id, {}), "{\"n\":" + std::to_string(i) + "}");
  }
  for (const auto& [port, json] : reads) {
    EXPECT_EQ(PostBox::instance().wait_for(port), message(0, [&] {
                Bytes state{1};
                append(state, encoded(json));
                return state;
              }()));
  }
  core_localdb_release(handle_);
}

TEST_F(Database, AHandleUsedAfterItsLastHoldIsAPanic) {
  const std::int64_t pending = start(wire::api::LocalDbState::id, {});
  core_localdb_release(handle_);  // disposed while a call is running: the call still completes
  EXPECT_EQ(PostBox::instance().wait_for(pending), (Bytes{0, 0}));

  Bytes args = encoded(handle_);
  const ArgumentBytes buffer = raw_arguments(args, 8);
  // Sent without start(), which would first try to take a hold. Port 99 is free because only ports
  // 1 and 2 have been handed out here.
  core_dispatch_primary(wire::api::LocalDbState::id, 99, buffer.data, buffer.capacity, buffer.length);
  EXPECT_EQ(panic_of(PostBox::instance().wait_for(99)),
            "no database handle " + std::to_string(handle_) + " is registered");
}

}  // namespace
}  // namespace velaro::dispatch::testing
