#pragma once

#include <QString>
#include <cstdint>

#include "bindings/messaging_records.h"
#include "models/message.h"

// The one-line texts that stand for a message in lists, quotes, pinned bars
// and multi-send records.
namespace velaro::app::chat {

// For lists and quotes: protected content (recalled, burned, burning,
// PIN-sealed) is never shown, media is named by its kind, a note by its
// title.
QString messagePreview(const models::Message& message);
// The same with the message's text as the screen shows it (a group text's
// mentions as names).
QString messagePreview(const models::Message& message, const QString& shownText);
// Where the content itself is wanted: names stickers and files; hides
// nothing.
QString messageSummary(const models::Message& message);

// "[位置]", with the place name after a space when it has one.
QString locationLabel(const LocationInfo& location);
QString burnedNote();
// Who recalled it: me for my own message, else the friend.
QString recalledNote(const models::Message& message);
// Whole minutes as minutes, anything else as seconds.
QString burnTtlLabel(std::int64_t seconds);

}  // namespace velaro::app::chat
