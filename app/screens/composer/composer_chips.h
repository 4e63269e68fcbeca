#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Where the composer's chips (burn time, PIN) stand: in front of the text or
// above it. The widths come from a measure so that the rule runs without fonts.
namespace velaro::app {

// The width of a text in one line at the given pixel size and weight.
using TextMeasure = std::function<double(const QString& text, double pixelSize, bool bold)>;

inline constexpr double kChipLabelSize = 12;
inline constexpr double kComposerTextSize = 14.5;

// The labels of the chips shown: the burn text, then "PIN".
QStringList composerChipLabels(const std::optional<QString>& burnLabel, bool pinChip);

// A row of chips: per chip its margins, icon and gap around the bold label,
// and 6 px between chips.
double chipRowWidth(const QStringList& labels, const TextMeasure& measure);

// Above when the text has a line break, does not fit in one line beside the
// chips, or less than 40 px are left for it; inline without chips.
bool chipsGoAbove(const QString& text, double fieldMaxWidth, const QStringList& labels, const TextMeasure& measure);

}  // namespace velaro::app
