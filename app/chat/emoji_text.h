#pragma once

#include <QList>
#include <QString>

// Emoji in message texts are drawn a little larger than the letters around
// them; these rules cut a text into the runs that get each size.
namespace velaro::app::chat {

// The size letters get when the style names none.
inline constexpr double defaultTextSize = 14;
// How much larger an emoji is drawn than its text.
inline constexpr double emojiSizeStep = 3;

struct TextRun {
  QString text;
  bool emoji = false;
  bool operator==(const TextRun&) const = default;
};

// Whether one user-perceived character is an emoji: made only of emoji code
// points, keycap parts and tags, with at least one pictograph, regional
// indicator or keycap mark (so a lone digit, "#" or "*" is none).
bool isEmojiCluster(const QString& cluster);

// The text in order as plain runs and one run per emoji. Empty when the text
// holds no emoji, so it is shown as one plain text.
QList<TextRun> emojiRuns(const QString& text);

}  // namespace velaro::app::chat
