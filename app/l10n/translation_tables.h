#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace velaro::app {

// The translations compiled into the module, keyed by the whole Simplified
// Chinese key (a "||" disambiguator included).

struct MainTexts {
  QString english;
  QString traditional;
};

// The main table: English and Traditional Chinese for every key.
std::optional<MainTexts> mainTexts(const QString& key);
// The table of one other language (by its code).
std::optional<QString> otherLanguageText(const QString& code, const QString& key);
// The texts of the core-text patterns in one other language, one per pattern
// in order; a language whose translators stopped early has a shorter list.
QStringList otherLanguagePatternTexts(const QString& code);

}  // namespace velaro::app
