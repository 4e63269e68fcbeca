#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "dispatch/calls.h"
#include "dispatch/dispatch_handler.h"
#include "wire/api_table.h"
#include "wire/entry_points.h"

// The two dispatch tables, by function id. Each module's wiring file binds its
// rows to their API functions and makes the module's handlers (wiring/).
namespace velaro::dispatch {

using SyncHandler = CoreSyncResult (*)(std::uint8_t* data, std::int32_t capacity, std::int32_t length);
using AsyncHandler = void (*)(std::int64_t port, std::uint8_t* data, std::int32_t capacity,
                              std::int32_t length);

struct HandlerEntry {
  std::int32_t id;
  SyncHandler sync;
  AsyncHandler async;
};

// The handler of an id in its mode's table, or nothing for an id of the other
// mode or outside the table.
SyncHandler sync_handler(std::int32_t id);
AsyncHandler async_handler(std::int32_t id);

template <class Row>
CoreSyncResult sync_entry(std::uint8_t* data, std::int32_t capacity, std::int32_t length) {
  dispatch_handler();
  return sync_call<Row>(data, capacity, length);
}

template <class Row>
void async_entry(std::int64_t port, std::uint8_t* data, std::int32_t capacity, std::int32_t length) {
  async_call<Row>(dispatch_handler().pool(), port, data, capacity, length);
}

// The handlers of every row of module M, with the bindings visible where this
// is instantiated (the module's wiring file).
template <wire::Module M>
constexpr auto handlers_of_module() {
  constexpr std::size_t count = [] {
    std::size_t n = 0;
    wire::for_each_row([&]<class Row>() { n += Row::module == M ? 1 : 0; });
    return n;
  }();
  std::array<HandlerEntry, count> entries{};
  std::size_t next = 0;
  wire::for_each_row([&]<class Row>() {
    if constexpr (Row::module == M) {
      if constexpr (Row::mode == wire::Mode::sync) {
        entries[next++] = {Row::id, &sync_entry<Row>, nullptr};
      } else {
        entries[next++] = {Row::id, nullptr, &async_entry<Row>};
      }
    }
  });
  return entries;
}

// The handlers of module M. Each module's wiring file binds its rows and
// instantiates this; nowhere else may it be instantiated.
template <wire::Module M>
std::span<const HandlerEntry> module_handlers() {
  static constexpr auto handlers = handlers_of_module<M>();
  return handlers;
}

extern template std::span<const HandlerEntry> module_handlers<wire::Module::account>();
extern template std::span<const HandlerEntry> module_handlers<wire::Module::call>();
extern template std::span<const HandlerEntry> module_handlers<wire::Module::db>();
extern template std::span<const HandlerEntry> module_handlers<wire::Module::files>();
extern template std::span<const HandlerEntry> module_handlers<wire::Module::group>();
extern template std::span<const HandlerEntry> module_handlers<wire::Module::media>();
extern template std::span<const HandlerEntry> module_handlers<wire::Module::messaging>();
extern template std::span<const HandlerEntry> module_handlers<wire::Module::simple>();
extern template std::span<const HandlerEntry> module_handlers<wire::Module::storage>();
extern template std::span<const HandlerEntry> module_handlers<wire::Module::voice_fx>();

}  // namespace velaro::dispatch
