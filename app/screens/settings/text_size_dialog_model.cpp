/*
 * Runs the text size dialog on a working copy of the setting. Moving the slider changes only that
 * copy and the preview; done() is the one place here that writes it to the preferences. The
 * slider's stops, their labels and the sizes are tied together by position in kTextSizes.
 */
#include "screens/settings/text_size_dialog_model.h"

#include <algorithm>
#include <cmath>

#include "l10n/localisation.h"
#include "screens/bubble/bubble_look.h"
#include "screens/settings/setting_names.h"

namespace velaro::app {

TextSizeDialogModel::TextSizeDialogModel(DisplayPreferences& display, QObject* parent)
    : DialogModel(parent), display_(display), value_(display.textSize()) {
  // The name of the size shown is a translated text too.
  connect(this, &DialogModel::textsChanged, this, &TextSizeDialogModel::valueChanged);
}

QString TextSizeDialogModel::title() const { return t(QStringLiteral("字体大小")); }
QString TextSizeDialogModel::doneLabel() const { return t(QStringLiteral("完成")); }
QString TextSizeDialogModel::cancelLabel() const { return t(QStringLiteral("取消")); }
QString TextSizeDialogModel::outgoingPreview() const { return t(QStringLiteral("预览字体大小")); }
QString TextSizeDialogModel::incomingPreview() const { return t(QStringLiteral("拖动下面的滑块，可以设置字体大小")); }
QString TextSizeDialogModel::closingPreview() const {
  return t(QStringLiteral("设置后，App 里的文字都会跟着变大或变小。如果在使用中有问题或建议，可以发邮件给客服。"));
}

QStringList TextSizeDialogModel::stopLabels() const {
  QStringList labels;
  // Label i names the size that moveTo(i) selects, so both must use this array's order.
  for (const TextSize size : kTextSizes) labels.append(textSizeName(size));
  return labels;
}

QString TextSizeDialogModel::valueName() const { return textSizeName(value_); }

double TextSizeDialogModel::previewFactor() const { return scaleFactor(value_) / scaleFactor(display_.textSize()); }

QVariantMap TextSizeDialogModel::previewColors(bool dark) {
  const BubbleColors bubbles = desktopBubbleColors(dark);
  return {{QStringLiteral("background"), dark ? QColor(0xFF0B0C0E) : QColor(0xFFF2F2F5)},
          {QStringLiteral("outgoing"), bubbles.outgoing},
          {QStringLiteral("incoming"), bubbles.incoming},
          {QStringLiteral("text"), bubbles.text}};
}

void TextSizeDialogModel::moveTo(double position) {
  // NaN would pass through clamp unchanged and has no meaningful rounding, so it is dropped before
  // it can become an index.
  if (!std::isfinite(position)) return;
  const auto last = static_cast<double>(kTextSizes.size() - 1);
  // Clamps first, then rounds to the nearest stop: -0.3 gives 0, 1.4 gives 1, and a position past
  // the end gives the last stop.
  const auto stop = static_cast<std::size_t>(std::lround(std::clamp(position, 0.0, last)));
  // Dragging within the reach of the same stop emits nothing.
  if (kTextSizes[stop] == value_) return;
  value_ = kTextSizes[stop];
  emit valueChanged();
}

void TextSizeDialogModel::done() {
  if (!isOpen() || !doneEnabled()) return;
  // Stored before finish(), so whatever runs on the dialog's result already finds the new size in
  // the preferences.
  display_.setTextSize(value_);
  finish(QVariant::fromValue(static_cast<int>(value_)));
}

QCoro::Task<void> showTextSizeDialog(WindowUiHost& dialogs, DisplayPreferences& display, bool asSheet) {
  auto* dialog = new TextSizeDialogModel(display);
  // The form is set before show(), because the code after the co_await would run only once that
  // task has completed.
  if (asSheet) dialog->showAsSheet();
  co_await dialogs.show(dialog);
}

}  // namespace velaro::app

#include "moc_text_size_dialog_model.cpp"
