/*
 * Keeps at most one Qt translator installed, loaded for the language in force at construction and
 * again at each change of the counter.
 */
#include "l10n/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include "l10n/localisation.h"

namespace velaro::app {

QtTranslations::QtTranslations(const ChangeCounter& langChanged, QObject* parent) : QObject(parent) {
  use(currentLang());
  connect(&langChanged, &ChangeCounter::changed, this, [this] { use(currentLang()); });
}

void QtTranslations::use(Lang lang) {
  if (installed_) QCoreApplication::removeTranslator(installed_.get());
  installed_.reset();
  auto catalogue = std::make_unique<QTranslator>();
  // "qt" names the catalogue that brings those of the Qt modules with it.
  if (!catalogue->load(langLocale(lang), QStringLiteral("qt"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // The old translator is already gone here, so a failed load leaves none installed.
    return;
  }
  QCoreApplication::installTranslator(catalogue.get());
  // installTranslator takes no ownership; the member keeps the catalogue alive.
  installed_ = std::move(catalogue);
}

}  // namespace velaro::app
