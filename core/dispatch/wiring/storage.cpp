#include "dispatch/dispatch_table.h"

// The rows of the storage module and the API functions they call.
namespace velaro::dispatch {

template <>
std::span<const HandlerEntry> module_handlers<wire::Module::storage>() {
  static constexpr auto handlers = handlers_of_module<wire::Module::storage>();
  return handlers;
}

}  // namespace velaro::dispatch
