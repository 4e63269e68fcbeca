/*
 * Derives what a bubble offers and what a quote may show from the message's flags, media and text.
 * Nothing is stored, so an answer holds only for the message's present state and has to be asked
 * for again after a recall or burn.
 */
#include "chat/message_tests.h"

#include "links/link_rules.h"
#include "chat/message_summaries.h"
#include "models/sticker.h"
#include "l10n/localisation.h"

namespace velaro::app::chat {

bool isNudgeNote(const models::Message& message) {
  return message.system() && message.id().startsWith(QLatin1String("nudge-"));
}

bool canReplyTo(const models::Message& message) {
  return !message.system() && !message.recalled() && !message.burned() && message.burnTtl() <= 0;
}

QString replySummary(const models::Message* quoted) {
  return quoted ? messagePreview(*quoted) : t(QStringLiteral("原消息已删除"));
}

std::optional<MediaInfo> replyMedia(const models::Message* quoted) {
  // canReplyTo does not exclude PIN-sealed messages, so a quote can point to one and its media
  // must be held back here.
  if (!quoted || quoted->recalled() || quoted->burned() || quoted->burnTtl() >= 1 || quoted->sealed()) {
    return std::nullopt;
  }
  return quoted->media();
}

bool hasForwardButton(const models::Message& message) {
  return message.canForward() && !message.system() && !message.recalled() &&
         (message.media() || isLinkMessage(message.text()));
}

bool viewableMedia(const models::Message& message) {
  const auto& media = message.media();
  // A sticker can have the kind "image", so the kind alone does not rule it out.
  return media && (media->kind == u"image" || media->kind == u"video") && !models::isStickerMedia(media) &&
         message.burnTtl() < 1 && !message.burned() && !message.sealed() && !message.recalled() &&
         !message.system();
}

}  // namespace velaro::app::chat
