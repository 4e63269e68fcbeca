/*
 * Gives QML the localised lookup and the state of the current language. A language switch arrives
 * through the shared change counter, whose value is the revision, and goes on to the bindings as
 * languageChanged.
 */
#include "ui/text_lookup.h"

#include "l10n/localisation.h"

namespace velaro::app {

TextLookup::TextLookup(QObject* parent) : QObject(parent) {
  connect(&currentLangChanged(), &ChangeCounter::changed, this, &TextLookup::languageChanged);
}

int TextLookup::revision() const { return currentLangChanged().value(); }

bool TextLookup::rightToLeft() const { return isRightToLeft(currentLang()); }

QString TextLookup::t(const QString& key, const QVariantMap& args) {
  Placeholders placeholders;
  for (auto it = args.begin(); it != args.end(); ++it) placeholders.append({it.key(), it.value().toString()});
  return app::t(key, placeholders);
}

}  // namespace velaro::app

#include "moc_text_lookup.cpp"
