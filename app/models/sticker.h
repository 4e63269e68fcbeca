/*
 * Holds the sticker record and its codec, and declares the helpers that mark and recognise sticker
 * media.
 */
#pragma once

#include <QString>
#include <optional>

#include "bindings/messaging_records.h"
#include "models/json_codec.h"

namespace velaro::app::models {

struct StickerItem {
  QString id;
  QString mime;
  QString hash;

  // Judged by the mime type alone, so a still WebP counts as animated too.
  bool animated() const { return mime == u"image/gif" || mime == u"image/webp"; }
};

Json stickerToJson(const StickerItem& sticker);
StickerItem stickerFromJson(const Json& json);

// The media with the sticker flag set.
MediaInfo asSticker(MediaInfo media);
bool isStickerMedia(const std::optional<MediaInfo>& media);

template <>
struct Codec<StickerItem> : FunctionCodec<StickerItem, stickerToJson, stickerFromJson> {};

}  // namespace velaro::app::models
