/*
 * Looks up display texts for the one language in force, a variable shared by the whole module, and
 * fills in their placeholders. t asks translated for a text, uses the key when there is none, and
 * passes the result through filled. setCurrentLang changes the language and then bumps the counter
 * that listeners watch.
 */
#include "l10n/localisation.h"

#include "l10n/core_patterns.h"
#include "l10n/translation_tables.h"

namespace velaro::app {
namespace {

Lang languageInForce = Lang::hans;

ChangeCounter& languageInForceCounter() {
  static ChangeCounter counter;
  return counter;
}

// For hans the key is itself the text, so there is none to find. hant ends with the core's
// traditional text and never reaches English; other languages break out to the English lookup
// below.
std::optional<QString> translated(const QString& key, Lang lang) {
  switch (lang) {
    case Lang::hans:
      return std::nullopt;
    case Lang::hant:
      if (auto text = tableText(langName(lang), key)) return text;
      return _core(key, CoreTextMode::traditional);
    case Lang::en:
      break;
    default:
      if (auto text = tableText(langName(lang), key)) return text;
      if (auto text = _core(key, CoreTextMode::otherLanguage, langCode(lang))) return text;
      break;
  }
  if (auto text = tableText(langName(Lang::en), key)) return text;
  return _core(key, CoreTextMode::english);
}

// First strong isolate and pop directional isolate: the value's direction
// comes from its own first letter, and it counts as neutral for the text's.
constexpr QChar kIsolateStart(0x2068);
constexpr QChar kIsolateEnd(0x2069);

QString filled(const QString& text, const Placeholders& args, bool isolated) {
  if (args.isEmpty()) return text;
  QString result;
  result.reserve(text.size());
  qsizetype done = 0;
  for (qsizetype open = text.indexOf(QLatin1Char('{')); open >= 0; open = text.indexOf(QLatin1Char('{'), open + 1)) {
    // Skips a brace that lies inside a placeholder already replaced.
    if (open < done) continue;
    for (const auto& [name, value] : args) {
      // For "A{p0}B" open is 1 and close 4, so done becomes 5 and the copy resumes at "B". A name
      // without a value stays in the text, braces included.
      const qsizetype close = open + 1 + name.size();
      if (close < text.size() && text[close] == QLatin1Char('}') &&
          QStringView(text).sliced(open + 1, name.size()) == name) {
        result += QStringView(text).sliced(done, open - done);
        if (isolated) result += kIsolateStart;
        result += value;
        if (isolated) result += kIsolateEnd;
        done = close + 1;
        break;
      }
    }
  }
  result += QStringView(text).sliced(done);
  return result;
}

}  // namespace

QString t(const QString& key, const Placeholders& args) {
  QString text = translated(key, languageInForce).value_or(key.section(QStringLiteral("||"), 0, 0));
  return filled(text, args, isRightToLeft(languageInForce));
}

Lang currentLang() { return languageInForce; }

void setCurrentLang(Lang lang) {
  if (lang == languageInForce) return;
  // Set before the bump, because listeners call currentLang.
  languageInForce = lang;
  languageInForceCounter().bump();
}

const ChangeCounter& currentLangChanged() { return languageInForceCounter(); }

}  // namespace velaro::app
