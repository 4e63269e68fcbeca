#include "wire/api_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "call_support.h"
#include "exports.h"

namespace velaro::dispatch::testing {
namespace VELARO_FILE_SCOPE {

struct Entry {
  std::int32_t id;
  std::string_view name;
  wire::Mode mode;
};

std::vector<Entry> table() {
  std::vector<Entry> entries;
  wire::for_each_row([&]<class Row>() { entries.push_back({Row::id, Row::name, Row::mode}); });
  return entries;
}

TEST(ApiTable, IdsArePositionsOfTheNamesInByteOrder) {
  std::vector<Entry> entries = table();
  ASSERT_EQ(entries.size(), 110u);
  std::vector<std::string_view> names;
  for (const Entry& entry : entries) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  for (const Entry& entry : entries) {
    const auto position = std::find(names.begin(), names.end(), entry.name) - names.begin() + 1;
    EXPECT_EQ(entry.id, position) << entry.name;
  }
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST(ApiTable, FortyAsynchronousAndSeventySynchronous) {
  const std::vector<Entry> entries = table();
  const auto async = std::count_if(entries.begin(), entries.end(),
                                   [](const Entry& entry) { return entry.mode == wire::Mode::async; });
  EXPECT_EQ(async, 40);
  EXPECT_EQ(static_cast<long>(entries.size()) - async, 70);
  for (const Entry& entry : entries) {
    if (entry.id <= 8) {
      EXPECT_EQ(entry.mode, wire::Mode::async) << entry.name;
    }
    if (entry.id >= 104) {
      EXPECT_EQ(entry.mode, wire::Mode::sync) << entry.name;
    }
  }
}

TEST(EntryPoints, ContentHash) { EXPECT_EQ(core_content_hash(), 817142460); }

TEST(EntryPoints, GreetRunsOnTheCallingThread) {
  for (const std::string name : {"Ana", ""}) {
    const ArgumentBytes args = arguments(name);
    EXPECT_EQ(take(core_dispatch_sync(48, args.data, args.capacity, args.length)),
              text_message(0, "Hello, " + name + "!"));
  }
}

TEST(EntryPoints, InitAppRunsOnThePoolAndPostsOneZeroByte) {
  PostBox::instance().open();
  core_dispatch_primary(69, 42, core_buffer_new(8), 8, 0);
  EXPECT_EQ(PostBox::instance().wait_for(42), Bytes{0});

  // A non-empty argument buffer is refused.
  std::uint8_t* buffer = core_buffer_new(8);
  core_dispatch_primary(69, 43, buffer, 8, 1);
  EXPECT_EQ(PostBox::instance().wait_for(43)[0], 3);
}

TEST(EntryPoints, APanicTextEndsWithATraceOnceInitAppHasRun) {
  PostBox::instance().open();
  core_dispatch_primary(69, 1, core_buffer_new(0), 0, 0);
  PostBox::instance().wait_for(1);
  const Bytes result = take(core_dispatch_sync(48, core_buffer_new(0), 0, 0));
  wire::Reader reader(ByteView(result).subspan(1));
  const std::string text = wire::decode<std::string>(reader);
  EXPECT_TRUE(text.starts_with("failed to fill whole buffer: 4 bytes needed")) << text;
  EXPECT_NE(text.find("\nstack backtrace:\n  0: "), std::string::npos) << text;
}

TEST(EntryPoints, BuffersGrowAndShrinkKeepingTheirBytes) {
  std::uint8_t* empty = core_buffer_new(0);
  EXPECT_NE(empty, nullptr);
  core_free_sync_result({empty, 0});

  std::uint8_t* buffer = core_buffer_new(8);
  std::fill_n(buffer, 8, 7);
  buffer = core_buffer_resize(buffer, 8, 16);
  EXPECT_EQ(Bytes(buffer, buffer + 16), Bytes({7, 7, 7, 7, 7, 7, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0}));
  buffer = core_buffer_resize(buffer, 16, 4);
  EXPECT_EQ(Bytes(buffer, buffer + 4), Bytes(4, 7));
  free_buffer(buffer, 4, true);
}

TEST(EntryPoints, EngineTableOfAnotherMajorVersionIsRefused) {
  const CoreEngineApi current{2, 0};
  const CoreEngineApi old{1, 3};
  EXPECT_EQ(core_init_engine_api(&current), 0);
  EXPECT_EQ(core_init_engine_api(&old), -1);
}

TEST(EntryPointsDeathTest, AnIdOfTheOtherModeEndsTheProcess) {
  EXPECT_DEATH(core_dispatch_sync(69, core_buffer_new(0), 0, 0), "entered unreachable code");
  EXPECT_DEATH(core_dispatch_primary(48, 1, core_buffer_new(0), 0, 0), "entered unreachable code");
  EXPECT_DEATH(core_dispatch_sync(111, core_buffer_new(0), 0, 0), "entered unreachable code");
}

}  // namespace
}  // namespace velaro::dispatch::testing
