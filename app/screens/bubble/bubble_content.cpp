/*
 * Decides which kind of content a bubble shows, and from that what a tap opens and which compact
 * forms fit. bubbleContent comes first; its result is passed to bubbleTap, isBareMedia,
 * isFramedRow and isVoicePill.
 */
#include "screens/bubble/bubble_content.h"

#include "links/link_rules.h"
#include "models/sticker.h"

namespace velaro::app {

bool isBurning(const models::Message& message) {
  // Holds only for a received message with both times set; a sent one never counts as burning
  // here.
  return !message.out() && message.burnTtl() >= 1 && message.openedAt() && message.burnAt();
}

BubbleContent bubbleContent(const models::Message& message, const ContentFacts& facts) {
  // The first match wins, so the order is the rule: a locked message must be caught before its
  // media, card or text is looked at.
  if (facts.album) return BubbleContent::album;
  if (facts.locked) return BubbleContent::locked;
  if (isBurning(message) && facts.playback) return BubbleContent::burnContent;
  // Also catches a message that is already burning but has no playback.
  if (!message.out() && message.burnTtl() >= 1) return BubbleContent::burnClosed;
  if (message.media()) {
    // Audio without playback goes on to the media checks below.
    if (message.media()->kind == u"audio" && facts.playback) return BubbleContent::voice;
    if (models::isStickerMedia(message.media())) return BubbleContent::sticker;
    return BubbleContent::media;
  }
  // A card that is not valid falls through and may end up as plain text.
  if (message.card() && facts.cardValid) return BubbleContent::card;
  if (message.location()) return BubbleContent::location;
  // A sealed message that has text is shown by that text.
  if (message.sealed() && message.text().isEmpty()) return BubbleContent::sealed;
  if (isLinkMessage(message.text())) return BubbleContent::link;
  return BubbleContent::text;
}

BubbleTap bubbleTap(BubbleContent content) {
  switch (content) {
    case BubbleContent::locked:
      return BubbleTap::openPin;
    case BubbleContent::burnClosed:
      return BubbleTap::openBurn;
    case BubbleContent::location:
      return BubbleTap::openLocation;
    case BubbleContent::card:
      return BubbleTap::showCard;
    default:
      return BubbleTap::none;
  }
}

bool isBareMedia(const models::Message& message, BubbleContent content, bool quote, bool reactions) {
  if (quote || reactions || content == BubbleContent::locked) return false;
  // A sent message with a burn time stops here too, since isBurning is false for it.
  if (message.burnTtl() != 0 && !isBurning(message)) return false;
  if (content == BubbleContent::album) return true;
  const auto& media = message.media();
  // A caption of nothing but spaces counts as none.
  return media && (media->kind == u"image" || media->kind == u"video") && media->caption.trimmed().isEmpty();
}

bool framedMedia(const std::optional<MediaInfo>& media) {
  if (!media || media->sticker) return false;
  if (media->kind == u"video") return true;
  // An image needs its thumbnail for the frame; a video gets one without.
  return media->kind == u"image" && !media->thumb.isEmpty();
}

bool isFramedRow(const models::Message& message, BubbleContent content, bool quote) {
  // Stricter than isBareMedia: a message with a burn time gets no frame even while it is burning.
  if (quote || content == BubbleContent::locked || message.burnTtl() != 0) return false;
  return framedMedia(message.media());
}

bool isVoicePill(const models::Message& message, BubbleContent content, bool senderShown, bool quote,
                 bool reactions, bool transcribing) {
  // Whatever adds to the bubble rules the pill out, including a transcript that is there or still
  // being made.
  return content == BubbleContent::voice && message.burnTtl() == 0 && !senderShown && !quote && !reactions &&
         message.stt().isEmpty() && !transcribing;
}

}  // namespace velaro::app
