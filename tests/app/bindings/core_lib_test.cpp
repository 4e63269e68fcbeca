#include "bindings/core_lib.h"

#include <gtest/gtest.h>

#include "bindings/core_calls.h"
#include "core_test_support.h"
#include "wire/api/simple.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

// Every test of this program runs against the core beside the program.
class CoreBesideProgram : public ::testing::Environment {
 public:
  void SetUp() override { velaro::testing::await(CoreLib::init()); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new CoreBesideProgram);

TEST(CoreLib, InitialisesOnce) {
  ASSERT_TRUE(CoreLib::instance().isInitialised());
  try {
    velaro::testing::await(CoreLib::init());
    ADD_FAILURE() << "no exception";
  } catch (const CoreStateError& error) {
    EXPECT_EQ(error.message(), "the core bindings must not be initialised twice");
  }
  // The first initialisation stays in force.
  EXPECT_EQ(callSync<wire::api::Greet>({.name = "Ana"}), "Hello, Ana!");
  EXPECT_EQ(callSync<wire::api::Greet>({.name = ""}), "Hello, !");
}

TEST(CoreLib, APanicOfTheCoreIsACorePanicException) {
  const LoadedLibrary& core = CoreLib::instance().core();
  // A greeting without its name: the zero bytes of the buffer read as an empty
  // name that ends past the data length.
  std::uint8_t* buffer = core.bind(wire::exports::buffer_new)(8);
  const CoreSyncResult result = core.bind(wire::exports::dispatch_sync)(wire::api::Greet::id, buffer, 8, 0);
  detail::SyncResultGuard guard(core, result);
  try {
    detail::decodeResult<wire::api::Greet>({result.data, static_cast<std::size_t>(result.length)});
    ADD_FAILURE() << "no exception";
  } catch (const CorePanicException& panic) {
    EXPECT_TRUE(
        panic.message().startsWith("assertion `left == right` failed: data length 0, read position 4"))
        << panic.what();
    // After init_app the text ends with the call stack.
    EXPECT_TRUE(panic.message().contains("\nstack backtrace:\n")) << panic.what();
  }
}

}  // namespace
}  // namespace velaro::app
