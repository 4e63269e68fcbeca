#include "account/username.h"

#include <gtest/gtest.h>

#include "support/failure.h"

namespace velaro::account {
namespace VELARO_FILE_SCOPE {

using testing::failure_of;

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(NormalizeUsername, ComposesTrimsAndLowers) {
  struct Case {
    std::string given;
    std::string expected;
  };
  const Case cases[] = {
      {"alice", "alice"},
      {"  Alice\t", "alice"},
      {"\uFF21\uFF2C\uFF29\uFF23\uFF25", "alice"},  // full-width capitals
      {"Alice\n", "alice"},                         // a trailing line feed is trimmed
      {"\u0085Bob Smith\u0085", "bob smith"},       // U+0085 at the ends is white space
      {"\u3000ＺＯＥ\u00A0", "zoe"},
      {"e\u0301", "\u00E9"},  // NFKC composes
      {"\u0130", "i\u0307"},  // full lower-case mapping, not folding
      {"STRASSE", "strasse"},
      {"\u1E9E", "\u00DF"},  // capital sharp s lowers to ß, not "ss"
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_username(c.given), c.expected) << c.given;
}

TEST(NormalizeUsername, RefusesInTheOrderOfTheSteps) {
  struct Case {
    std::string given;
    std::string expected;
  };
  const Case cases[] = {
      {"", "用户名不能为空"},
      {"    ", "用户名不能为空"},
      {"\u2003\n\u3000", "用户名不能为空"},
      {repeated("名", 100), "(no error)"},  // 300 bytes, 100 characters
      {repeated("名", 101), "用户名最多 100 个字符"},
      {repeated("a", 101), "用户名最多 100 个字符"},
      {"a\nb", "用户名不能包含换行等控制字符"},
      {"a\tb", "用户名不能包含换行等控制字符"},
      {"a\u0085b", "用户名不能包含换行等控制字符"},
      {"a\u007Fb", "用户名不能包含换行等控制字符"},
      {"a\u009Fb", "用户名不能包含换行等控制字符"},
      {"a\u00A0b", "(no error)"},
      // too long and holding a control character: the length is reported
      {repeated("a", 100) + "\x01", "用户名最多 100 个字符"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failure_of([&] { normalize_username(c.given); }), c.expected) << c.given;
}

}  // namespace
}  // namespace velaro::account
