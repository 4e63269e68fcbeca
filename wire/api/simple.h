/*
 * Describes two calls for the API table, greet with one string argument and init_app with none;
 * both rows are marked cannot_fail, so Row::can_fail is false for them.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "wire/api_row.h"

// Rows of the API table: the simple module.
namespace velaro::wire::api {

template <class V>
struct GreetArgs {
  wire::StringOf<V> name;
  static constexpr auto fields() {
    using R = GreetArgs;
    // The codec reaches name only through this tuple.
    return std::tuple{&R::name};
  }
};

using Greet = wire::Row<44, "greet", wire::Mode::sync, wire::Module::simple, GreetArgs, wire::StringValue,
                        wire::Failure::cannot_fail>;

using InitApp = wire::Row<64, "init_app", wire::Mode::async, wire::Module::simple, wire::NoArgs,
                          wire::NoValue, wire::Failure::cannot_fail>;

}  // namespace velaro::wire::api
