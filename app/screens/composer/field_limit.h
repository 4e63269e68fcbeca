#pragma once

#include <QString>

namespace velaro::app {

// Stores the input cut to the field's limit in code points, never inside a
// surrogate pair; whether the field changed.
inline bool setCut(QString& field, const QString& input, int limit) {
  qsizetype units = 0;
  for (int points = 0; units < input.size() && points < limit; ++points) {
    const bool pair = input[units].isHighSurrogate() && units + 1 < input.size() && input[units + 1].isLowSurrogate();
    units += pair ? 2 : 1;
  }
  const QString kept = input.left(units);
  if (kept == field) return false;
  field = kept;
  return true;
}

}  // namespace velaro::app
