/*
 * Runs is_strict_json over texts it must accept, texts it must refuse and nesting 200000 levels
 * deep. The first two tests walk a table and print the text that fails, so a new case needs only a
 * new row.
 */
#include "db/json_valid.h"

#include <gtest/gtest.h>

#include <string>

namespace velaro::db {
namespace {

TEST(StrictJson, AcceptsTheGrammarOfRfc8259) {
  const char* valid[] = {
      "{}",
      "[]",
      " \t\r\n{} ",
      "0",
      "-0",
      "1.5e+10",
      "-12.25E-3",
      "1E5",
      "true",
      "false",
      "null",
      R"("")",
      R"("\"\\\/\b\f\n\r\t\u00e9\uD83D\uDE00")",
      "\"中文 and emoji \xF0\x9F\x98\x80\"",
      R"({"a":[1,{"b":null}],"c":"d"})",
      R"([ 1 , 2 ,[ ] ,{ } ])",
      R"({"":0})",
  };
  for (const char* text : valid) EXPECT_TRUE(is_strict_json(text)) << text;
}

TEST(StrictJson, RefusesEverythingElse) {
  // These are std::string because one row holds a NUL byte: its length is given as 6, so the
  // closing quote after the NUL still reaches the parser.
  const std::string invalid[] = {
      "",
      " ",
      "{",
      "}",
      "[1,]",
      "{\"a\":1,}",
      "{a:1}",
      "{'a':1}",
      "['a']",
      "01",
      "+1",
      "1.",
      ".5",
      "1e",
      "-",
      "0x10",
      "NaN",
      "Infinity",
      "tru",
      "nul",
      "True",
      "\"unterminated",
      "\"\\x\"",
      "\"\\u12\"",
      "\"\\u12G4\"",
      "\"tab\tinside\"",
      std::string("\"nul\0\"", 6),
      "// c\n{}",
      "{} {}",
      "[1] x",
      "{\"a\" 1}",
      "{\"a\":}",
      "[1 2]",
      "\"\xC3\x28\"",
      "\xEF\xBB\xBF{}",  // malformed UTF-8; a byte-order mark
  };
  for (const std::string& text : invalid) EXPECT_FALSE(is_strict_json(text)) << text;
}

TEST(StrictJson, DeepNestingNeedsNoStack) {
  const std::size_t depth = 200000;
  // A parser that called itself for each bracket would need 200000 frames here.
  EXPECT_TRUE(is_strict_json(std::string(depth, '[') + std::string(depth, ']')));
  EXPECT_FALSE(is_strict_json(std::string(depth, '[') + std::string(depth - 1, ']')));
}

}  // namespace
}  // namespace velaro::db
