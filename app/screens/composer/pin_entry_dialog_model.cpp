/*
 * Collects a PIN and finishes with it as typed once it is long enough; whether it is the right one
 * is not checked here. Typing and the reveal toggle share one changed signal, which refreshes pin,
 * reveal and ready together.
 */
#include "screens/composer/pin_entry_dialog_model.h"

#include "chat_actions/chat_actions.h"
#include "l10n/localisation.h"
#include "screens/composer/field_limit.h"

namespace velaro::app {

PinEntryDialogModel::PinEntryDialogModel(QString hint, int triesLeft, bool mine, QObject* parent)
    : DialogModel(parent), hint_(std::move(hint)), triesLeft_(triesLeft), mine_(mine) {}

QString PinEntryDialogModel::title() const { return t(QStringLiteral("输入 PIN 码")); }

QString PinEntryDialogModel::hintLine() const {
  // A hint given wins; without one the wording depends on whether the message is the user's own.
  if (!hint_.isEmpty()) return t(QStringLiteral("提示：{p0}"), {{QStringLiteral("p0"), hint_}});
  return mine_ ? t(QStringLiteral("没有设置提示")) : t(QStringLiteral("对方没有设置提示"));
}

QString PinEntryDialogModel::triesText() const {
  // A count equal to kPinTries gives no line, one less gives the line with that number.
  if (triesLeft_ >= ChatActions::kPinTries) return {};
  return t(QStringLiteral("还可以试 {p0} 次"), {{QStringLiteral("p0"), QString::number(triesLeft_)}});
}

QString PinEntryDialogModel::confirmLabel() const { return t(QStringLiteral("确认")); }
QString PinEntryDialogModel::cancelLabel() const { return t(QStringLiteral("取消")); }

void PinEntryDialogModel::setPin(const QString& pin) {
  if (setCut(pin_, pin, kMaxPin)) emit changed();
}

void PinEntryDialogModel::toggleReveal() {
  reveal_ = !reveal_;
  emit changed();
}

void PinEntryDialogModel::confirm() {
  // With three characters or fewer nothing happens and the dialog stays open.
  if (ready()) finish(pin_);
}

}  // namespace velaro::app

#include "moc_pin_entry_dialog_model.cpp"
