#pragma once

#include "l10n/localisation.h"

namespace velaro::app {

// Emits the model's signal on each switch of the language in force: the
// properties that signal notifies are translated texts, read again then.
template <typename Model>
void followLanguage(Model* model, void (Model::*textsChanged)()) {
  QObject::connect(&currentLangChanged(), &ChangeCounter::changed, model, textsChanged);
}

}  // namespace velaro::app
