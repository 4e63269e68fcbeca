#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "wire/api_row.h"

// Rows of the API table: the media module.
namespace velaro::wire::api {

using MakeThumbnail = wire::Row<67, "make_thumbnail", wire::Mode::async, wire::Module::media,
                                wire::PendingTypes, wire::PendingTypes, wire::Failure::can_fail>;

}  // namespace velaro::wire::api
