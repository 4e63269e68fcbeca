#include "dispatch/dispatch_table.h"

// The rows of the voice fx module and the API functions they call.
namespace velaro::dispatch {

template std::span<const HandlerEntry> module_handlers<wire::Module::voice_fx>();

}  // namespace velaro::dispatch
