/*
 * Hands results to the app through one atomically stored post function. Each result becomes a raw
 * message that the app owns only once the function has returned true; otherwise post() releases
 * it. After the last shutdown callback has run, the function is replaced by one that just releases
 * messages.
 */
#include "dispatch/posting.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <utility>

#include "dispatch/panic.h"
#include "dispatch/results.h"

namespace velaro::dispatch {
namespace {

// Takes everything and keeps nothing: the app's event loop has ended.
bool drop_everything(std::int64_t, const CorePostedBytes* message) {
  message->release(message->data, message->length);
  // True tells post() that the message was taken, so it is not released a second time.
  return true;
}

std::atomic<CorePostFunction> post_function{nullptr};
std::atomic<int> shutdown_count{0};

void on_shutdown() {
  // fetch_sub returns the count before the decrement, so 1 means that this was the last callback
  // handed out.
  if (shutdown_count.fetch_sub(1) == 1) post_function.store(drop_everything);
}

bool post(std::int64_t port, ResultMessage result) noexcept {
  CorePostedBytes message = std::move(result).into_posted();
  // Loaded once, so that the null test and the call use the same pointer even when another thread
  // swaps it in between.
  CorePostFunction function = post_function.load();
  if (function != nullptr && function(port, &message)) return true;
  message.release(message.data, message.length);
  return false;
}

}  // namespace

void store_post_function(CorePostFunction function) { post_function.store(function); }

CoreShutdownCallback shutdown_callback() {
  shutdown_count.fetch_add(1);
  return on_shutdown;
}

void post_result(std::int64_t port, ResultMessage result) noexcept {
  if (!post(port, std::move(result))) {
    std::printf("velaro_core: posting the message to the app failed (port %lld)\n",
                static_cast<long long>(port));
    std::fflush(stdout);
  }
}

void post_panic(std::int64_t port, std::exception_ptr panic) noexcept {
  try {
    post(port, panic_result(panic_text(panic)));
  } catch (...) {
    // Not even the report could be built: nothing reaches the port.
  }
}

}  // namespace velaro::dispatch
