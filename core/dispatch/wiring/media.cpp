#include "dispatch/dispatch_table.h"

// The rows of the media module and the API functions they call.
namespace velaro::dispatch {

template std::span<const HandlerEntry> module_handlers<wire::Module::media>();

}  // namespace velaro::dispatch
