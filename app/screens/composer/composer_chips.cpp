/*
 * Decides from measured widths whether the composer's chips fit beside the text.
 * composerChipLabels gives the labels, chipRowWidth adds up their row, and chipsGoAbove weighs the
 * text against the room left over. No state is kept between calls.
 */
#include "screens/composer/composer_chips.h"

#include "chat_actions/burn_time.h"

namespace velaro::app {
namespace {

constexpr double kChipMargin = 8;
constexpr double kChipIcon = 10;
constexpr double kChipIconGap = 3;
constexpr double kChipSpacing = 6;
// The field's start and end room around the text beside the chips.
constexpr double kFieldRoom = 28 + 12;
constexpr double kLeastTextRoom = 40;

}  // namespace

QStringList composerChipLabels(const std::optional<QString>& burnLabel, bool pinChip) {
  QStringList labels;
  if (burnLabel) labels.append(composerBurnText(*burnLabel));
  if (pinChip) labels.append(QStringLiteral("PIN"));
  return labels;
}

double chipRowWidth(const QStringList& labels, const TextMeasure& measure) {
  double width = 0;
  for (qsizetype i = 0; i < labels.size(); ++i) {
    if (i > 0) width += kChipSpacing;
    width += kChipMargin + kChipIcon + kChipIconGap + measure(labels[i], kChipLabelSize, true) + kChipMargin;
  }
  return width;
}

bool chipsGoAbove(const QString& text, double fieldMaxWidth, const QStringList& labels, const TextMeasure& measure) {
  if (labels.isEmpty()) return false;
  // In a field 300 wide, one label measuring 30 makes a row of 8 + 10 + 3 + 30 + 8 = 59, which
  // leaves 300 - 40 - 59 = 201.
  const double room = fieldMaxWidth - kFieldRoom - chipRowWidth(labels, measure);
  if (room < kLeastTextRoom) return true;
  if (text.contains(QLatin1Char('\n'))) return true;
  return measure(text, kComposerTextSize, false) > room;
}

}  // namespace velaro::app
