#include "dispatch/dispatch_table.h"

// The rows of the group module and the API functions they call.
namespace velaro::dispatch {

template std::span<const HandlerEntry> module_handlers<wire::Module::group>();

}  // namespace velaro::dispatch
