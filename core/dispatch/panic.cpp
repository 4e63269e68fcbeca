/*
 * Turns a caught exception into the text of a panic result, adding a stack trace when the
 * process-wide flag is on. The flag starts off and changes only in enable_panic_traces.
 */
#include "dispatch/panic.h"

#include <execinfo.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/error.h"

namespace velaro::dispatch {
namespace {

std::atomic<bool> traces_enabled{false};

std::string message_of(std::exception_ptr panic) {
  try {
    // Rethrowing is how the type behind an exception_ptr is found, so that each kind gives its own
    // text.
    std::rethrow_exception(panic);
  } catch (const Panic& caught) {
    return caught.message();
  } catch (const Error& caught) {
    return caught.text();
  } catch (const std::exception& caught) {
    return caught.what();
  } catch (...) {
    return "(a panic without a text)";
  }
}

std::string stack_trace() {
  void* frames[64];
  const int count = backtrace(frames, 64);
  // The strings sit in one malloc block, so a single free releases them all. A null block means no
  // names, and each frame shows "?".
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
  std::string trace = "\nstack backtrace:";
  for (int i = 0; i < count; ++i) {
    trace += "\n  " + std::to_string(i) + ": ";
    trace += symbols ? symbols.get()[i] : "?";
  }
  return trace;
}

}  // namespace

std::string panic_text(std::exception_ptr panic) {
  std::string text = message_of(panic);
  if (traces_enabled.load(std::memory_order_relaxed)) text += stack_trace();
  return text;
}

void enable_panic_traces() {
  const char* setting = std::getenv("VELARO_BACKTRACE");
  // Unset, empty and "1" all turn traces on; only the exact text "0" does not.
  traces_enabled.store(setting == nullptr || std::strcmp(setting, "0") != 0, std::memory_order_relaxed);
}

}  // namespace velaro::dispatch
