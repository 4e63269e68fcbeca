/*
 * Checks which texts MoveCode accepts, the URL it keeps and the id it takes from that URL. Each
 * table row is parsed once; accepted rows are also encoded again to show the normalised form.
 */
#include "moves/move_code.h"

#include <gtest/gtest.h>

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

struct ParseCase {
  const char* text;
  const char* url;  // nullptr: no code
};

class MoveCodeParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(MoveCodeParse, KeepsOnlyHttpsUrlsWithHostAndPath) {
  const ParseCase& c = GetParam();
  const std::optional<MoveCode> code = MoveCode::tryParse(QString::fromUtf8(c.text));
  if (!c.url) {
    EXPECT_FALSE(code) << c.text;
    return;
  }
  // Stops the row here, since the lines below dereference the optional.
  ASSERT_TRUE(code) << c.text;
  EXPECT_EQ(code->url(), QString::fromUtf8(c.url));
  EXPECT_EQ(code->encode(), QStringLiteral("ZVQ-MOVE-2:") + QString::fromUtf8(c.url));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MoveCodeParse,
    ::testing::Values(
        ParseCase{"ZVQ-MOVE-2:https://relay.example:8443/o/abc", "https://relay.example:8443/o/abc"},
        ParseCase{" ZVQ- MOVE-2:\nhttps://relay.example/o/\tabc \n", "https://relay.example/o/abc"},
        ParseCase{"ZVQ-MOVE-2:https://Relay.Example/o/abc", "https://relay.example/o/abc"},
        ParseCase{"ZVQ-MOVE-2:http://relay.example/o/abc", nullptr},
        ParseCase{"ZVQ-MOVE-2:https:///o/abc", nullptr},
        ParseCase{"ZVQ-MOVE-2:https://relay.example", nullptr},
        ParseCase{"ZVQ-MOVE-2:https://relay.example/", nullptr},
        ParseCase{"https://relay.example/o/abc", nullptr},
        ParseCase{"ZVQ-MOVE-1:https://relay.example/o/abc", nullptr}, ParseCase{"", nullptr}));

// The query is not part of the id: "/o/xyz?t=1" gives "xyz".
TEST(MoveCode, IdIsTheLastPathSegment) {
  EXPECT_EQ(MoveCode(QStringLiteral("https://relay.example/a/b/c")).id(), QStringLiteral("c"));
  EXPECT_EQ(MoveCode(QStringLiteral("https://relay.example/o/xyz?t=1")).id(), QStringLiteral("xyz"));
}

}  // namespace
}  // namespace velaro::app
