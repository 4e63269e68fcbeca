#include "dispatch/dispatch_table.h"

// The rows of the account module and the API functions they call.
namespace velaro::dispatch {

template <>
std::span<const HandlerEntry> module_handlers<wire::Module::account>() {
  static constexpr auto handlers = handlers_of_module<wire::Module::account>();
  return handlers;
}

}  // namespace velaro::dispatch
