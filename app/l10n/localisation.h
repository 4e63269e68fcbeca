#pragma once

#include <QList>
#include <QString>
#include <utility>

#include "l10n/lang.h"
#include "preferences/change_counter.h"

namespace velaro::app {

// Placeholder values by name, in order: t("发送失败：{p0}", {{"p0", reason}}).
using Placeholders = QList<std::pair<QString, QString>>;

// The display text of a Simplified Chinese key in the language in force.
// Untranslated keys fall back to English (for languages other than Chinese)
// and then to the key itself without its "||" disambiguator. Each "{name}"
// of the placeholders is replaced by its value in one pass: a value is
// inserted as it is, never searched for placeholders itself; in a
// right-to-left language it is isolated, so that a name or a link in another
// script keeps its own direction and leaves the sentence's alone.
QString t(const QString& key, const Placeholders& args = {});

// The language in force for t: Simplified Chinese until the application sets
// it from the locale it resolved. UI thread only.
Lang currentLang();
void setCurrentLang(Lang lang);
// Goes up each time setCurrentLang changes the language in force: the pages
// on screen look their texts up again on it.
const ChangeCounter& currentLangChanged();

}  // namespace velaro::app
