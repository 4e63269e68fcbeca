#include "dispatch/dispatch_table.h"

// The rows of the group module and the API functions they call.
namespace velaro::dispatch {

template <>
std::span<const HandlerEntry> module_handlers<wire::Module::group>() {
  static constexpr auto handlers = handlers_of_module<wire::Module::group>();
  return handlers;
}

}  // namespace velaro::dispatch
