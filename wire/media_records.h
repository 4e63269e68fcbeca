#pragma once

#include <cstdint>
#include <tuple>

#include "wire/vocabulary.h"

// Records of the media functions, fields in wire order.
namespace velaro {

// Result of make_thumbnail: a JPEG of at most 16 KB and the size of the full
// picture (upright, before any reduction).
template <class V>
struct ThumbnailOf {
  wire::BytesOf<V> jpeg;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const ThumbnailOf&) const = default;
  static constexpr auto fields() {
    using R = ThumbnailOf;
    return std::tuple{&R::jpeg, &R::width, &R::height};
  }
};

using Thumbnail = ThumbnailOf<CoreVocabulary>;

}  // namespace velaro
