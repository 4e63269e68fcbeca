#pragma once

#include <QLocale>
#include <QString>
#include <array>
#include <optional>

namespace velaro::app {

// The user-interface languages, in the order the pickers list them.
enum class Lang { hans, hant, en, ja, ko, vi, th, id, ms, ar, es, pt, fr, it, de, ru, pl };

inline constexpr std::array kAllLangs{Lang::hans, Lang::hant, Lang::en, Lang::ja, Lang::ko, Lang::vi,
                                      Lang::th,   Lang::id,   Lang::ms, Lang::ar, Lang::es, Lang::pt,
                                      Lang::fr,   Lang::it,   Lang::de, Lang::ru, Lang::pl};

// The value's name, as the language preference file stores it ("hans", "en", ...).
QString langName(Lang lang);
// The first language whose name is the text, or none.
std::optional<Lang> langNamed(const QString& name);
// The language code: "zh-Hans" and "zh-Hant" for the two Chinese scripts, the
// bare code for the others (the code that keys their translation tables).
QString langCode(Lang lang);
// The locale: Chinese with script Hans or Hant, the bare language otherwise.
QLocale langLocale(Lang lang);
// The language's own name, as the pickers show it.
QString nativeName(Lang lang);
// Whether the language is written right to left (the window mirrors for it).
bool isRightToLeft(Lang lang);

// The language for a locale: Chinese by script (or by region TW, HK and MO
// for Traditional), the others by code; anything unsupported is English.
Lang langOf(const QLocale& locale);

}  // namespace velaro::app
