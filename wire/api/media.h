/*
 * Declares the media module's one row: make_thumbnail takes a whole image as bytes, runs async and
 * gives a ThumbnailOf record or a failure, so callers need a fallback.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "wire/api_row.h"
#include "wire/media_records.h"

// Rows of the API table: the media module.
namespace velaro::wire::api {

template <class V>
struct MakeThumbnailArgs {
  wire::BytesOf<V> image;
  static constexpr auto fields() {
    using R = MakeThumbnailArgs;
    return std::tuple{&R::image};
  }
};

using MakeThumbnail = wire::Row<67, "make_thumbnail", wire::Mode::async, wire::Module::media,
                                MakeThumbnailArgs, ThumbnailOf, wire::Failure::can_fail>;

}  // namespace velaro::wire::api
