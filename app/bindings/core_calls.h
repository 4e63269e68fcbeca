#pragma once

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "bindings/core_exceptions.h"
#include "bindings/core_lib.h"
#include "bindings/qt_vocabulary.h"
#include "bindings/result_ports.h"
#include "wire/api_row.h"
#include "wire/codec.h"

// One call into the core, made from its row of the API table: the arguments
// are written in wire order into a buffer that the core allocated, handed to
// the dispatcher of the row's mode, and the result is decoded into a value or
// an exception. Synchronous calls return the value; asynchronous calls return
// a task that completes when the core posts the result to the call's port.
namespace velaro::app {

class LocalDb;

template <class Row>
using AppArgs = typename Row::template Args<QtVocabulary>;

template <class T>
struct AppValue {
  using type = T;
};
template <>
struct AppValue<wire::Unit> {
  using type = void;
};
template <>
struct AppValue<wire::LocalDbHandle> {
  using type = LocalDb;
};
template <class Row>
using AppResult = typename AppValue<typename Row::template Result<QtVocabulary>>::type;

namespace detail {

// Memory from the core, sized for the arguments beforehand. Once handed over
// the core owns it; a buffer that was never handed over goes back unused.
class ArgumentBuffer {
 public:
  // The values, written in order.
  template <class... Values>
  ArgumentBuffer(const LoadedLibrary& core, const Values&... values)
      : ArgumentBuffer(core, (wire::encoded_size(values) + ... + 0)) {
    (wire::encode(writer_, values), ...);
  }
  ArgumentBuffer(const ArgumentBuffer&) = delete;
  ArgumentBuffer& operator=(const ArgumentBuffer&) = delete;
  ~ArgumentBuffer();

  struct Handover {
    std::uint8_t* data;
    std::int32_t capacity;
    std::int32_t length;
  };
  Handover handOver();

 private:
  ArgumentBuffer(const LoadedLibrary& core, std::size_t size);

  const LoadedLibrary& core_;
  std::uint8_t* data_;
  std::int32_t capacity_;
  wire::Writer writer_;
};

// Hands a synchronous result back to the core in every outcome.
class SyncResultGuard {
 public:
  SyncResultGuard(const LoadedLibrary& core, CoreSyncResult result) : core_(core), result_(result) {}
  SyncResultGuard(const SyncResultGuard&) = delete;
  SyncResultGuard& operator=(const SyncResultGuard&) = delete;
  ~SyncResultGuard() { core_.bind(wire::exports::free_sync_result)(result_); }

 private:
  const LoadedLibrary& core_;
  CoreSyncResult result_;
};

std::string hexOf(std::span<const std::uint8_t> bytes);
[[noreturn]] void throwCallStepFailure(const std::exception& failure);

// Runs the encoding and the dispatch of a synchronous call; an unexpected
// failure there becomes a CorePanicException.
template <class Step>
auto runCallStep(Step&& step) {
  try {
    return step();
  } catch (const BindingsFailure&) {
    throw;
  } catch (const std::exception& failure) {
    throwCallStepFailure(failure);
  }
}

template <class Row>
AppResult<Row> decodeValue(wire::Reader& reader) {
  using Value = typename Row::template Result<QtVocabulary>;
  if constexpr (std::is_same_v<Value, wire::Unit>) {
    return;
  } else if constexpr (std::is_same_v<Value, wire::LocalDbHandle>) {
    const auto handle = wire::decode<std::uint64_t>(reader);
    return LocalDb(handle, wire::decode<std::int32_t>(reader));
  } else {
    return wire::decode<Value>(reader);
  }
}

template <class Row>
AppResult<Row> decodeResult(std::span<const std::uint8_t> bytes) {
  wire::Reader reader(bytes);
  const auto code = wire::decode<std::uint8_t>(reader);
  switch (code) {
    case 0:
      return decodeValue<Row>(reader);
    case 1:
      if constexpr (Row::can_fail) {
        throw CoreException(wire::decode<QString>(reader));
      } else {
        throw std::runtime_error("the core sent an error for " + std::string(Row::name) +
                                 ", which has no error decoder: " + hexOf(bytes));
      }
    case 2:
      throw std::runtime_error("the core closed the stream");
    case 3:
      throw CorePanicException(wire::decode<QString>(reader));
    default:
      throw std::runtime_error("Unsupported message (action=" + std::to_string(code) + ")");
  }
}

template <class Row>
QCoro::Task<AppResult<Row>> awaitResult(ResultPort port) {
  PostedResult result = co_await port.arrival();
  co_return decodeResult<Row>(result.bytes());
}

// Hands written arguments to the asynchronous dispatcher with a new port.
template <class Row>
QCoro::Task<AppResult<Row>> dispatchAsync(const LoadedLibrary& core, ArgumentBuffer& buffer) {
  static_assert(Row::mode == wire::Mode::async);
  ResultPort port = ResultPorts::instance().open();
  const auto handed = buffer.handOver();
  core.bind(wire::exports::dispatch_primary)(Row::id, port.number(), handed.data, handed.capacity,
                                             handed.length);
  return awaitResult<Row>(std::move(port));
}

}  // namespace detail

template <class Row>
AppResult<Row> callSync(const AppArgs<Row>& args) {
  static_assert(Row::mode == wire::Mode::sync);
  const LoadedLibrary& core = CoreLib::instance().core();
  const CoreSyncResult result = detail::runCallStep([&] {
    detail::ArgumentBuffer buffer(core, args);
    const auto handed = buffer.handOver();
    return core.bind(wire::exports::dispatch_sync)(Row::id, handed.data, handed.capacity, handed.length);
  });
  detail::SyncResultGuard guard(core, result);
  if (result.length < 0) throw std::invalid_argument("a synchronous result with a negative length");
  return detail::decodeResult<Row>({result.data, static_cast<std::size_t>(result.length)});
}

// An asynchronous row. Everything up to the dispatch happens now, so that its
// failures reach the caller at once; the core's outcome arrives in the task.
template <class Row>
QCoro::Task<AppResult<Row>> callAsync(const AppArgs<Row>& args) {
  const LoadedLibrary& core = CoreLib::instance().core();
  detail::ArgumentBuffer buffer(core, args);
  return detail::dispatchAsync<Row>(core, buffer);
}

// The app function of one row: called with the row's arguments by name, in
// wire order (designated initialisers), for example
//   encodeEdit({.header = {.id = id, .from = sid, .fk_hash = fkHash, .ts = now}, .target_id = target,
//               .content = text})
template <class Row>
struct CoreFunction {
  auto operator()(const AppArgs<Row>& args = {}) const {
    if constexpr (Row::mode == wire::Mode::sync) {
      return callSync<Row>(args);
    } else {
      return callAsync<Row>(args);
    }
  }
};

}  // namespace velaro::app
