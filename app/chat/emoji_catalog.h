#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The built-in emoji of the emoji panel, in eight categories.
namespace velaro::app::chat {

struct EmojiCategory {
  // Also the key of the tab's tooltip.
  QString label;
  // The emoji separated by blanks, a line break after each row.
  QString text;

  // One piece per emoji exactly as written: a keycap, flag or joined
  // sequence stays one piece.
  QStringList emojis() const;
};

// The eight categories in the panel's order.
const QList<EmojiCategory>& emojiCategories();

}  // namespace velaro::app::chat
