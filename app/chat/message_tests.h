#pragma once

#include <QString>
#include <optional>

#include "bindings/messaging_records.h"
#include "models/message.h"

// What a chat bubble offers, decided from its message alone.
namespace velaro::app::chat {

// The system line a nudge leaves: its id starts with "nudge-".
bool isNudgeNote(const models::Message& message);
// Not for system, recalled, burned or burn-after-reading messages. The chat
// backups choose their messages by the same test.
bool canReplyTo(const models::Message& message);
// What a quote shows: the preview of the quoted message, or that it is gone.
QString replySummary(const models::Message* quoted);
// The quote's thumbnail: the media of a quoted message whose content may
// show (not recalled, burned, burning or PIN-sealed).
std::optional<MediaInfo> replyMedia(const models::Message* quoted);
// The side forward button: forwardable media, or a text that is one link.
bool hasForwardButton(const models::Message& message);
// A picture or video that the media viewer may open: no sticker, nothing
// burning, burned, sealed or recalled, no system line.
bool viewableMedia(const models::Message& message);

}  // namespace velaro::app::chat
