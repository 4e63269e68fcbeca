/*
 * Sends calls through async_call to a pool of two workers and reads the answers that the PostBox
 * collects by port. The echo function used here returns its text, fails or panics depending on the
 * argument, which gives each kind of outcome. Other tests cover bad arguments, an app that refuses
 * a message, and shutdown.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "call_support.h"
#include "dispatch/calls.h"
#include "test_rows.h"

namespace velaro::dispatch::testing {
namespace VELARO_FILE_SCOPE {

struct EchoBinding : Wired<&echo> {};

class AsyncCall : public ::testing::Test {
 protected:
  void SetUp() override { PostBox::instance().open(); }

  void call(std::int64_t port, const ArgumentBytes& args) {
    async_call<AsyncEcho, EchoBinding>(*pool_, port, args.data, args.capacity, args.length);
  }

  // Runs every queued job to its end.
  void finish_jobs() { pool_.emplace(2); }

  std::optional<WorkerPool> pool_{std::in_place, 2};
};

TEST_F(AsyncCall, EachPortReceivesItsOutcome) {
  call(1, arguments(std::string("abc")));
  call(2, arguments(std::string("error")));
  call(3, arguments(std::string("panic")));
  call(4, arguments(std::string("after the panic")));
  PostBox& box = PostBox::instance();
  EXPECT_EQ(box.wait_for(1), text_message(0, "abc"));
  EXPECT_EQ(box.wait_for(2), text_message(1, "出错了\n\nCaused by:\n    原因"));
  EXPECT_EQ(panic_of(box.wait_for(3)), "boom");
  // The worker that caught the panic goes on with the next job.
  EXPECT_EQ(box.wait_for(4), text_message(0, "after the panic"));
  EXPECT_EQ(box.count(), 4u);
}

TEST_F(AsyncCall, ADecodePanicIsPostedBeforeTheDispatcherReturns) {
  Bytes one_too_many = encoded(std::string("abc"));
  one_too_many.push_back(0);
  // "abc" encodes to 4 length bytes and 3 text bytes, so decoding stops at 7 of the 8 bytes. The
  // count is read without waiting, which shows that the post happened during the call.
  call(7, raw_arguments(one_too_many, 8));
  ASSERT_EQ(PostBox::instance().count(), 1u);
  const Bytes result = PostBox::instance().wait_for(7);
  EXPECT_EQ(panic_of(result), "assertion `left == right` failed: data length 8, read position 7");
}

TEST_F(AsyncCall, AResultTheAppDoesNotTakeIsFreedWithAWarning) {
  PostBox::instance().open(/*refuse=*/true);
  ::testing::internal::CaptureStdout();
  call(5, arguments(std::string("abc")));
  // Without this, the worker could print its warning after the capture had ended.
  finish_jobs();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "velaro_core: posting the message to the app failed (port 5)\n");
  EXPECT_EQ(PostBox::instance().count(), 0u);
}

TEST_F(AsyncCall, AfterTheLastShutdownCallbackResultsAreDropped) {
  CoreShutdownCallback first = shutdown_callback();
  CoreShutdownCallback second = shutdown_callback();
  // Shutdown takes effect with the last outstanding callback, so the first of two changes nothing.
  first();
  call(1, arguments(std::string("still posted")));
  EXPECT_EQ(PostBox::instance().wait_for(1), text_message(0, "still posted"));
  second();
  ::testing::internal::CaptureStdout();
  call(2, arguments(std::string("dropped")));
  call(3, arguments(std::string("panic")));
  finish_jobs();
  // Unlike a refused post, a result dropped after shutdown prints no warning.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(PostBox::instance().count(), 1u);
}

}  // namespace
}  // namespace velaro::dispatch::testing
