/*
 * Checks the table of callable functions and the entry points that dispatch by its ids. The table
 * tests copy the compile-time rows into a vector and hold their ids, names and modes to fixed
 * values, since an app built against the table calls functions by number. The entry point tests
 * then call through those numbers: 44 is greet, which answers synchronously, and 64 is init_app,
 * which answers through the PostBox. Buffer handling, the engine version check and calls in the
 * wrong mode follow.
 */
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
  // for_each_row passes each row as a type and not as a value, so the lambda reads the row's
  // static members and copies them into the vector.
  wire::for_each_row([&]<class Row>() { entries.push_back({Row::id, Row::name, Row::mode}); });
  return entries;
}

// The ids of a core already in use: the 105 functions it has are numbered
// by the byte order of their names; functions added since come after them.
constexpr std::int32_t kFirstGeneration = 105;

TEST(ApiTable, TheFirstIdsArePositionsOfTheirNamesInByteOrderAndAddedOnesFollow) {
  const std::vector<Entry> entries = table();
  ASSERT_EQ(entries.size(), 110u);
  std::vector<std::string_view> first;
  for (const Entry& entry : entries) {
    if (entry.id <= kFirstGeneration) first.push_back(entry.name);
  }
  ASSERT_EQ(first.size(), static_cast<std::size_t>(kFirstGeneration));
  // string_view compares bytes as unsigned values, so upper case sorts before lower case:
  // LocalDb_group comes ahead of generate_mnemonic. Within the LocalDb names, '_' (0x5F) sorts
  // before 's' (0x73), which puts LocalDb_group_ids at 5 and LocalDb_groups at 6.
  std::sort(first.begin(), first.end());
  // After sorting, equal names would be neighbours. Names must be unique, because the search below
  // finds only the first match and would give two rows the same position.
  EXPECT_EQ(std::adjacent_find(first.begin(), first.end()), first.end());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    EXPECT_EQ(entry.id, static_cast<std::int32_t>(i) + 1) << "rows in id order, without gaps: " << entry.name;
    if (entry.id <= kFirstGeneration) {
      EXPECT_EQ(entry.id, std::find(first.begin(), first.end(), entry.name) - first.begin() + 1)
          << entry.name;
    }
  }
  // The checks above compare the table with itself, so a renamed or swapped function could still
  // satisfy them. These pairs tie names to literal numbers, including both ends of the added
  // range, 106 and 110.
  const std::pair<std::string_view, std::int32_t> pinned[] = {
      {"LocalDb_group", 4},
      {"LocalDb_group_ids", 5},
      {"LocalDb_groups", 6},
      {"generate_mnemonic", 43},
      {"greet", 44},
      {"group_process", 61},
      {"sha256", 86},
      {"sha256_file", 87},
      {"with_sender_name", 105},
      {"file_decryptor_drop", 106},
      {"group_process_run", 110},
  };
  for (const auto& [name, id] : pinned) {
    const auto row =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
    ASSERT_NE(row, entries.end()) << name;
    EXPECT_EQ(row->id, id) << name;
  }
}

TEST(ApiTable, TheFirstIdsKeepTheirModes) {
  const std::vector<Entry> entries = table();
  // Counts the async rows among the first 105 ids: 37 async leave 68 sync. The two ranges checked
  // in the loop, 1 to 8 and 99 to 105, help to place a mode that moved when the totals still
  // agree.
  long async = 0;
  for (const Entry& entry : entries) {
    if (entry.id > kFirstGeneration) continue;
    async += entry.mode == wire::Mode::async ? 1 : 0;
    if (entry.id <= 8) {
      EXPECT_EQ(entry.mode, wire::Mode::async) << entry.name;
    }
    if (entry.id >= 99) {
      EXPECT_EQ(entry.mode, wire::Mode::sync) << entry.name;
    }
  }
  EXPECT_EQ(async, 37);
  EXPECT_EQ(kFirstGeneration - async, 68);
}

// The content hash names one generation of the table: a change of ids,
// names or modes has to come with a new hash, or a core of the old table
// would pass the app's check and run the wrong functions. Change both.
std::uint32_t table_fingerprint() {
  // This is 32-bit FNV-1a: xor in a byte, then multiply, wrapping modulo 2^32. The cast to uint8_t
  // keeps a negative char from being sign-extended into the upper bits. Row 4 is mixed in as "4",
  // its name, then "s" or "a", so the order of the rows counts too.
  std::uint32_t hash = 2166136261u;
  const auto mix = [&hash](std::string_view bytes) {
    for (const char c : bytes) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  };
  for (const Entry& entry : table()) {
    mix(std::to_string(entry.id));
    mix(entry.name);
    mix(entry.mode == wire::Mode::sync ? "s" : "a");
  }
  return hash;
}

TEST(EntryPoints, ContentHashNamesThisTable) {
  // The two were made together; a changed table changes both.
  EXPECT_EQ(table_fingerprint(), 416059311u) << "a changed table needs a new content hash";
  EXPECT_EQ(core_content_hash(), 817142461);
}

TEST(EntryPoints, GreetRunsOnTheCallingThread) {
  for (const std::string name : {"Ana", ""}) {
    const ArgumentBytes args = arguments(name);
    EXPECT_EQ(take(core_dispatch_sync(44, args.data, args.capacity, args.length)),
              text_message(0, "Hello, " + name + "!"));
  }
}

TEST(EntryPoints, InitAppRunsOnThePoolAndPostsOneZeroByte) {
  PostBox::instance().open();
  // The buffer has 8 bytes of capacity but a data length of 0, which is what a call without
  // arguments sends. The second call below claims one byte of data and gets action code 3, a
  // panic.
  core_dispatch_primary(64, 42, core_buffer_new(8), 8, 0);
  EXPECT_EQ(PostBox::instance().wait_for(42), Bytes{0});

  // A non-empty argument buffer is refused.
  std::uint8_t* buffer = core_buffer_new(8);
  core_dispatch_primary(64, 43, buffer, 8, 1);
  EXPECT_EQ(PostBox::instance().wait_for(43)[0], 3);
}

TEST(EntryPoints, APanicTextEndsWithATraceOnceInitAppHasRun) {
  PostBox::instance().open();
  core_dispatch_primary(64, 1, core_buffer_new(0), 0, 0);
  // Waiting for the post makes sure that init_app has finished before the next call panics.
  PostBox::instance().wait_for(1);
  // greet expects a text, whose length prefix alone takes 4 bytes, so an empty buffer makes
  // decoding panic. The text is decoded here by hand because text_of would cut off the trace.
  const Bytes result = take(core_dispatch_sync(44, core_buffer_new(0), 0, 0));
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
  // The result has to be stored back, since the old pointer may no longer be valid. Growing fills
  // the new bytes with zeros; shrinking keeps the first ones.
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
  // The higher minor number, 3 against 0, does not make up for the older major version.
  EXPECT_EQ(core_init_engine_api(&old), -1);
}

TEST(EntryPointsDeathTest, AnIdOfTheOtherModeEndsTheProcess) {
  // Id 64 is async, 44 is sync, and 111 is one past the last of the 110 rows. EXPECT_DEATH runs
  // each call in a child process, so the test program itself goes on.
  EXPECT_DEATH(core_dispatch_sync(64, core_buffer_new(0), 0, 0), "entered unreachable code");
  EXPECT_DEATH(core_dispatch_primary(44, 1, core_buffer_new(0), 0, 0), "entered unreachable code");
  EXPECT_DEATH(core_dispatch_sync(111, core_buffer_new(0), 0, 0), "entered unreachable code");
}

}  // namespace
}  // namespace velaro::dispatch::testing
