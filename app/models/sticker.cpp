/*
 * Writes and reads sticker records through one shared key table, and marks or recognises chat
 * media as stickers.
 */
#include "models/sticker.h"

#include "models/json_keys.h"

namespace velaro::app::models {

namespace {

constexpr auto stickerKeys = std::tuple{
    key<Required>("id", &StickerItem::id),
    key<Required>("mime", &StickerItem::mime),
    key<Required>("hash", &StickerItem::hash),
};

}  // namespace

Json stickerToJson(const StickerItem& sticker) { return writeObject(sticker, stickerKeys); }
StickerItem stickerFromJson(const Json& json) { return readObject<StickerItem>(json, stickerKeys); }

MediaInfo asSticker(MediaInfo media) {
  media.sticker = true;
  return media;
}

// The flag alone is not enough: absent media, or flagged media of another kind, gives false.
bool isStickerMedia(const std::optional<MediaInfo>& media) {
  return media && media->sticker && media->kind == u"image";
}

}  // namespace velaro::app::models
