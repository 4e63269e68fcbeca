#pragma once

#include <string>
#include <tuple>

#include "base/error.h"
#include "wire/api_row.h"

// Rows that only the tests call: one text in, one text out, and an outcome
// chosen by the text.
namespace velaro::dispatch::testing {

template <class V>
struct WordArgs {
  wire::StringOf<V> word;
  static constexpr auto fields() { return std::tuple{&WordArgs::word}; }
};

using SyncEcho = wire::Row<1, "echo", wire::Mode::sync, wire::Module::simple, WordArgs, wire::StringValue,
                           wire::Failure::can_fail>;
using AsyncEcho = wire::Row<2, "echo_later", wire::Mode::async, wire::Module::simple, WordArgs,
                            wire::StringValue, wire::Failure::can_fail>;

// "error" fails with an error and its cause, "panic" panics, anything else comes back.
inline std::string echo(std::string word) {
  if (word == "error") throw Error("出错了", "原因");
  if (word == "panic") throw Panic("boom");
  return word;
}

}  // namespace velaro::dispatch::testing
