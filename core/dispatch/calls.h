#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/error.h"
#include "base/secret_bytes.h"
#include "dispatch/buffers.h"
#include "dispatch/core_codec.h"
#include "dispatch/panic.h"
#include "dispatch/posting.h"
#include "dispatch/results.h"
#include "dispatch/serial_queue.h"
#include "dispatch/worker_pool.h"
#include "wire/api_row.h"

// The glue of one call, made from its row and its binding: decode the
// arguments, check that they filled the buffer exactly, run the API function,
// encode the outcome. Synchronous calls run on the calling thread and return
// the result; asynchronous calls decode on the calling thread and run on the
// pool, posting the result to the app's port.
namespace velaro::dispatch {

// What a row is bound to: each module's wiring file specialises this for
// every row of its module.
template <class Row>
struct Binding;

template <auto Function>
struct Wired {
  static constexpr auto function = Function;
};

template <class Row>
using CoreArgs = typename Row::template Args<CoreVocabulary>;
template <class Row>
using CoreResult = typename Row::template Result<CoreVocabulary>;

template <class Row>
inline constexpr bool arguments_hold_secrets = wire::carries<CoreArgs<Row>, SecretBytes>;

namespace detail {

// Hands a decoded secret to an API function in the form that it takes: a
// plain copy for a Bytes parameter (the function wipes it), or the secret.
class SecretArgument {
 public:
  explicit SecretArgument(SecretBytes& secret) : secret_(secret) {}
  operator Bytes() const { return secret_.to_bytes(); }
  operator SecretBytes() const { return std::move(secret_); }

 private:
  SecretBytes& secret_;
};

template <class T>
decltype(auto) pass(T& field) {
  if constexpr (std::is_same_v<T, SecretBytes>) {
    return SecretArgument(field);
  } else {
    return std::move(field);
  }
}

// A function that takes its row's record gets the whole record; the others
// get its fields, in wire order.
template <class Bind, class Args, class... Receiver>
decltype(auto) invoke(Args& args, Receiver&&... receiver) {
  if constexpr (std::is_invocable_v<decltype(Bind::function), Receiver..., Args&&>) {
    return std::invoke(Bind::function, std::forward<Receiver>(receiver)..., std::move(args));
  } else {
    return std::apply(
        [&](auto... member) -> decltype(auto) {
          return std::invoke(Bind::function, std::forward<Receiver>(receiver)..., pass(args.*member)...);
        },
        Args::fields());
  }
}

// The function's value as the row's result type.
template <class Result, class Value>
Result as_result(Value&& value) {
  if constexpr (std::is_same_v<Result, SecretBytes> && std::is_same_v<std::remove_cvref_t<Value>, Bytes>) {
    SecretBytes secret = SecretBytes::copy_of(value);
    secure_wipe(value);
    return secret;
  } else {
    return Result(std::forward<Value>(value));
  }
}

template <class T>
std::shared_ptr<T> to_shared(std::unique_ptr<T> object) {
  return object;
}

template <class F>
ResultMessage trapped(F&& step) noexcept {
  try {
    return step();
  } catch (...) {
    try {
      return panic_result(panic_text(std::current_exception()));
    } catch (...) {
      return ResultMessage();
    }
  }
}

template <class Row>
CoreArgs<Row> read_arguments(wire::Reader& reader, ArgumentBuffer& buffer) {
  CoreArgs<Row> args = wire::decode<CoreArgs<Row>>(reader);
  reader.finish();
  buffer.release();
  return args;
}

}  // namespace detail

// Runs the API function and encodes its outcome: its value (action code 0) or
// its error text (action code 1). Panics are left to the caller's trap.
template <class Row, class Bind, class... Receiver>
ResultMessage run_function(CoreArgs<Row>& args, Receiver&&... receiver) {
  using Result = CoreResult<Row>;
  try {
    if constexpr (std::is_same_v<Result, wire::Unit>) {
      detail::invoke<Bind>(args, std::forward<Receiver>(receiver)...);
      return ok_result(wire::Unit{});
    } else if constexpr (std::is_same_v<Result, wire::LocalDbHandle>) {
      auto object = detail::to_shared(detail::invoke<Bind>(args, std::forward<Receiver>(receiver)...));
      return ok_result(std::pair{Bind::handles().add(std::move(object)), wire::kLocalDbSizeWord});
    } else {
      return ok_result(
          detail::as_result<Result>(detail::invoke<Bind>(args, std::forward<Receiver>(receiver)...)));
    }
  } catch (const Error& error) {
    return error_result(error.text());
  }
}

template <class Row, class Bind = Binding<Row>>
CoreSyncResult sync_call(std::uint8_t* data, std::int32_t capacity, std::int32_t length) noexcept {
  return detail::trapped([&]() -> ResultMessage {
           ArgumentBuffer buffer(data, capacity, length, arguments_hold_secrets<Row>);
           wire::Reader reader = buffer.reader();
           CoreArgs<Row> args = detail::read_arguments<Row>(reader, buffer);
           return run_function<Row, Bind>(args);
         })
      .into_sync_result();
}

template <class Row, class Bind = Binding<Row>>
void async_call(WorkerPool& pool, std::int64_t port, std::uint8_t* data, std::int32_t capacity,
                std::int32_t length) noexcept {
  try {
    ArgumentBuffer buffer(data, capacity, length, arguments_hold_secrets<Row>);
    if constexpr (Row::on_local_db) {
      wire::Reader reader = buffer.reader();
      auto held = Bind::handles().resolve(wire::decode<std::uint64_t>(reader));
      CoreArgs<Row> args = detail::read_arguments<Row>(reader, buffer);
      SerialQueue& calls = held.calls();
      // The receiver takes the call's place in line of the database while the
      // queue's lock keeps the order of the queue.
      calls.submit(pool, [&] {
        std::optional receiver{Bind::receiver(held.object())};
        return make_job([port, held = std::move(held), receiver = std::move(receiver),
                         args = std::move(args)]() mutable noexcept {
          try {
            ResultMessage result = run_function<Row, Bind>(args, std::move(*receiver));
            receiver.reset();
            held.release();
            post_result(port, std::move(result));
          } catch (...) {
            receiver.reset();
            held.release();
            post_panic(port, std::current_exception());
          }
        });
      });
    } else {
      wire::Reader reader = buffer.reader();
      CoreArgs<Row> args = detail::read_arguments<Row>(reader, buffer);
      pool.execute(make_job([port, args = std::move(args)]() mutable noexcept {
        try {
          post_result(port, run_function<Row, Bind>(args));
        } catch (...) {
          post_panic(port, std::current_exception());
        }
      }));
    }
  } catch (...) {
    post_panic(port, std::current_exception());
  }
}

}  // namespace velaro::dispatch
