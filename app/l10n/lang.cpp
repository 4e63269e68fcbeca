/*
 * Keeps the name, code and native name of each language in one table and derives the lookups from
 * it. The enumerator's value is the row index, so enum and table must keep the same order. Locales
 * go both ways: a language gives the QLocale used for text direction, and a QLocale is reduced to
 * the closest supported language.
 */
#include "l10n/lang.h"

namespace velaro::app {
namespace {

struct LangRow {
  const char* name;
  const char* code;
  const char* nativeName;
};

const LangRow& rowOf(Lang lang) {
  static constexpr LangRow kRows[] = {
      {"hans", "zh-Hans", "简体中文"},
      {"hant", "zh-Hant", "繁體中文"},
      {"en", "en", "English"},
      {"ja", "ja", "日本語"},
      {"ko", "ko", "한국어"},
      {"vi", "vi", "Tiếng Việt"},
      {"th", "th", "ไทย"},
      {"id", "id", "Bahasa Indonesia"},
      {"ms", "ms", "Bahasa Melayu"},
      {"ar", "ar", "العربية"},
      {"es", "es", "Español"},
      {"pt", "pt", "Português"},
      {"fr", "fr", "Français"},
      {"it", "it", "Italiano"},
      {"de", "de", "Deutsch"},
      {"ru", "ru", "Русский"},
      {"pl", "pl", "Polski"},
  };
  // Catches a missing or surplus row, but not two rows swapped; the order has to be kept by hand.
  static_assert(std::size(kRows) == kAllLangs.size());
  return kRows[static_cast<std::size_t>(lang)];
}

}  // namespace

QString langName(Lang lang) { return QString::fromLatin1(rowOf(lang).name); }

std::optional<Lang> langNamed(const QString& name) {
  for (Lang lang : kAllLangs) {
    // Exact and case-sensitive: "hans" is found, "zh-Hans" is not, being a code and not a name.
    if (langName(lang) == name) return lang;
  }
  return std::nullopt;
}

QString langCode(Lang lang) { return QString::fromLatin1(rowOf(lang).code); }

QLocale langLocale(Lang lang) {
  // The Chinese variants name their script explicitly, because it is all that tells them apart.
  switch (lang) {
    case Lang::hans:
      return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::AnyTerritory);
    case Lang::hant:
      return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::AnyTerritory);
    default:
      return QLocale(langCode(lang));
  }
}

QString nativeName(Lang lang) { return QString::fromUtf8(rowOf(lang).nativeName); }

bool isRightToLeft(Lang lang) { return langLocale(lang).textDirection() == Qt::RightToLeft; }

Lang langOf(const QLocale& locale) {
  if (locale.language() == QLocale::Chinese) {
    const QLocale::Territory region = locale.territory();
    // Either sign is enough: the Traditional script in any territory, or one of the three
    // territories whatever the script. Chinese for Singapore in the Simplified script gives hans.
    const bool traditional = locale.script() == QLocale::TraditionalChineseScript ||
                             region == QLocale::Taiwan || region == QLocale::HongKong ||
                             region == QLocale::Macau;
    return traditional ? Lang::hant : Lang::hans;
  }
  // QLocale has already replaced deprecated codes ("in" by "id", "iw" by "he").
  const QString code = QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
  for (Lang lang : kAllLangs) {
    // The Chinese rows are skipped since they were settled above. The territory plays no part
    // here: Brazilian Portuguese has the code "pt" and gives Lang::pt, while Dutch, "nl", matches
    // no row and falls through to English.
    if (lang != Lang::hans && lang != Lang::hant && langCode(lang) == code) return lang;
  }
  return Lang::en;
}

}  // namespace velaro::app
