#include "l10n/localisation.h"

#include "l10n/core_patterns.h"
#include "l10n/translation_tables.h"

namespace velaro::app {
namespace {

Lang languageInForce = Lang::hans;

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

QString filled(const QString& text, const Placeholders& args) {
  if (args.isEmpty()) return text;
  QString result;
  result.reserve(text.size());
  qsizetype done = 0;
  for (qsizetype open = text.indexOf(QLatin1Char('{')); open >= 0; open = text.indexOf(QLatin1Char('{'), open + 1)) {
    if (open < done) continue;
    for (const auto& [name, value] : args) {
      const qsizetype close = open + 1 + name.size();
      if (close < text.size() && text[close] == QLatin1Char('}') &&
          QStringView(text).sliced(open + 1, name.size()) == name) {
        result += QStringView(text).sliced(done, open - done);
        result += value;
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
  return filled(text, args);
}

Lang currentLang() { return languageInForce; }

void setCurrentLang(Lang lang) { languageInForce = lang; }

}  // namespace velaro::app
