#pragma once

#include <QObject>
#include <QTranslator>
#include <memory>

#include "l10n/lang.h"
#include "preferences/change_counter.h"

namespace velaro::app {

// Qt's own texts (the buttons of its dialogs, the menus of text fields) in
// the language in force, from the catalogues Qt installs (Debian's
// qt6-translations-l10n). Follows the language as it changes. UI thread only;
// the counter outlives it.
class QtTranslations : public QObject {
 public:
  explicit QtTranslations(const ChangeCounter& langChanged, QObject* parent = nullptr);

  // Puts the catalogue of the language in place of the one before; without a
  // catalogue (English, or one Qt lacks) Qt speaks its own English.
  void use(Lang lang);

 private:
  std::unique_ptr<QTranslator> installed_;
};

}  // namespace velaro::app
