#pragma once

#include <QString>
#include <optional>

namespace velaro::app {

// The translations compiled into the module, one table per language other
// than Simplified Chinese, keyed by the whole Simplified Chinese key (a "||"
// disambiguator included). The core's patterns are keyed by their text with
// "$1", "$2"... in place of the numbers they capture.

// The text of the key in the table of the language of that name ("hant",
// "en", "ja"...), or none when the table lacks it.
std::optional<QString> tableText(const QString& language, const QString& key);

}  // namespace velaro::app
