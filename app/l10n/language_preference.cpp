/*
 * Keeps the chosen language in memory and on disk by name; set stores it before bumping the
 * counter, so a listener that reads chosenLang already gets the new one.
 */
#include "l10n/language_preference.h"

namespace velaro::app {
namespace {

const QString kFileName = QStringLiteral("lang");

}  // namespace

void LanguagePreference::load() {
  if (const std::optional<QString> name = folder_.read(kFileName)) {
    chosen_ = langNamed(*name);
  }
}

void LanguagePreference::set(Lang lang) {
  chosen_ = lang;
  changed_.bump();
  folder_.write(kFileName, langName(lang));
}

std::optional<QLocale> LanguagePreference::chosenLocale() const {
  if (!chosen_) return std::nullopt;
  return langLocale(*chosen_);
}

}  // namespace velaro::app
