#include "dispatch/dispatch_table.h"

// The rows of the files module and the API functions they call.
namespace velaro::dispatch {

template <>
std::span<const HandlerEntry> module_handlers<wire::Module::files>() {
  static constexpr auto handlers = handlers_of_module<wire::Module::files>();
  return handlers;
}

}  // namespace velaro::dispatch
