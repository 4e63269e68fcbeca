#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

#include "wire/record.h"
#include "wire/vocabulary.h"

// One row of the API table: a function's id, native name, mode, module,
// arguments (a record template over a vocabulary, in wire order) and result
// (a type template over a vocabulary). Both sides' glue is made from the rows.
namespace velaro::wire {

enum class Mode { sync, async };
enum class Module { account, call, db, files, group, media, messaging, simple, storage, voice_fx };
enum class Failure { cannot_fail, can_fail };

// The database handle: the receiver of the LocalDb_ methods, the result of
// open_db. Each side decides what stands behind it.
struct LocalDbHandle {};

template <std::size_t N>
struct NativeName {
  char text[N];
  consteval NativeName(const char (&name)[N]) { std::copy_n(name, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

template <std::int32_t Id, NativeName Name, Mode M, Module Mod, template <class> class ArgsOf,
          template <class> class ResultOf, Failure F>
struct Row {
  static constexpr std::int32_t id = Id;
  static constexpr std::string_view name = Name.view();
  static constexpr Mode mode = M;
  static constexpr Module module = Mod;
  static constexpr bool can_fail = F == Failure::can_fail;
  // The LocalDb_ functions are methods of the handle, which comes first on the wire.
  static constexpr bool on_local_db = name.starts_with("LocalDb_");

  template <class V>
  using Args = ArgsOf<V>;
  template <class V>
  using Result = ResultOf<V>;
};

// Argument lists and results shared by many rows.
template <class V>
struct NoArgs {
  static constexpr auto fields() { return std::tuple{}; }
};

template <class V>
using NoValue = Unit;
template <class V>
using BoolValue = bool;
template <class V>
using U64Value = std::uint64_t;
template <class V>
using BytesValue = BytesOf<V>;
template <class V>
using SecretValue = SecretOf<V>;
template <class V>
using StringValue = StringOf<V>;
template <class V>
using OptionalStringValue = std::optional<StringOf<V>>;
template <class V>
using StringListValue = ListOf<V, StringOf<V>>;
template <class V>
using NewLocalDb = LocalDbHandle;

// One byte string or one text as the only argument.
template <class V>
struct DataArgs {
  BytesOf<V> data;
  static constexpr auto fields() { return std::tuple{&DataArgs::data}; }
};

}  // namespace velaro::wire
