/*
 * Looks an icon up by name, passes glyphs through and blanks names it does not know.
 */
#include "screens/kit/icon_glyphs.h"

#include <algorithm>
#include <array>
#include <utility>

namespace velaro::app {

QString iconGlyph(const QString& icon) {
  static constexpr std::array<std::pair<const char*, const char16_t*>, 4> kGlyphs{{
      {"delete", u"🗑"},
      {"refresh", u"↻"},
      {"undo", u"↩"},
      {"warning", u"⚠"},
  }};
  for (const auto& [name, glyph] : kGlyphs) {
    if (icon == QLatin1String(name)) return QString::fromUtf16(glyph);
  }
  // "trash" is all ASCII letters and gives an empty string; "★" fails the test and comes back
  // unchanged.
  const bool named = !icon.isEmpty() && std::ranges::all_of(icon, [](QChar c) { return c.isLetter() && c.unicode() < 128; });
  return named ? QString() : icon;
}

}  // namespace velaro::app
