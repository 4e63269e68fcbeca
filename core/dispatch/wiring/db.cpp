#include "dispatch/dispatch_table.h"

// The rows of the db module and the API functions they call.
namespace velaro::dispatch {

template <>
std::span<const HandlerEntry> module_handlers<wire::Module::db>() {
  static constexpr auto handlers = handlers_of_module<wire::Module::db>();
  return handlers;
}

}  // namespace velaro::dispatch
