#include "api/media/thumbnail.h"
#include "dispatch/dispatch_table.h"

// The rows of the media module and the API functions they call.
namespace velaro::dispatch {

template <>
struct Binding<wire::api::MakeThumbnail> : Wired<&api::make_thumbnail> {};

template std::span<const HandlerEntry> module_handlers<wire::Module::media>();

}  // namespace velaro::dispatch
