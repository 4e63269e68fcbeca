#include "dispatch/dispatch_table.h"

// The rows of the call module and the API functions they call.
namespace velaro::dispatch {

template <>
std::span<const HandlerEntry> module_handlers<wire::Module::call>() {
  static constexpr auto handlers = handlers_of_module<wire::Module::call>();
  return handlers;
}

}  // namespace velaro::dispatch
