#include "api/simple/simple.h"

#include "dispatch/dispatch_table.h"

// The rows of the simple module and the API functions they call.
namespace velaro::dispatch {

template <>
struct Binding<wire::api::Greet> : Wired<&api::greet> {};
template <>
struct Binding<wire::api::InitApp> : Wired<&api::init_app> {};
template std::span<const HandlerEntry> module_handlers<wire::Module::simple>();

}  // namespace velaro::dispatch
