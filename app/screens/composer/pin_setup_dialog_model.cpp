/*
 * Edits the PIN and hint that will seal a text, and finishes with both in one map. The setters cut
 * the input and announce a change, on which the view reads the counter and ready again; submit and
 * removePin are the two ways to close with a result, and both build it through sealOf.
 */
#include "screens/composer/pin_setup_dialog_model.h"

#include <QRegularExpression>
#include <QVariantMap>

#include "l10n/localisation.h"
#include "screens/composer/field_limit.h"

namespace velaro::app {
namespace {

QVariantMap sealOf(const QString& pin, const QString& hint) {
  return {{QStringLiteral("pin"), pin}, {QStringLiteral("hint"), hint}};
}

}  // namespace

PinSetupDialogModel::PinSetupDialogModel(QString pin, QString hint, bool editing, QObject* parent)
    : DialogModel(parent), pin_(std::move(pin)), hint_(std::move(hint)), editing_(editing) {}

bool PinSetupDialogModel::isValidPin(const QString& pin) {
  // Anchored as a whole: "$" alone would let a final line break through.
  static const QRegularExpression rule(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{4,8}")));
  // "ab12" passes; "abc" is too short and "12 34" fails on the space. The static rule is built
  // once, which matters as ready() runs this again after each change.
  return rule.match(pin).hasMatch();
}

QString PinSetupDialogModel::title() const { return t(QStringLiteral("带 PIN 码的消息")); }
QString PinSetupDialogModel::pinLabel() const { return t(QStringLiteral("设定解锁用 PIN 码")); }
QString PinSetupDialogModel::hintLabel() const { return t(QStringLiteral("提示（选填）")); }
QString PinSetupDialogModel::removeLabel() const { return t(QStringLiteral("不加 PIN 码")); }
QString PinSetupDialogModel::doneLabel() const { return t(QStringLiteral("完成")); }
QString PinSetupDialogModel::cancelLabel() const { return t(QStringLiteral("取消")); }

void PinSetupDialogModel::setPin(const QString& pin) {
  if (setCut(pin_, pin, kMaxPin)) emit changed();
}

void PinSetupDialogModel::setHint(const QString& hint) {
  if (setCut(hint_, hint, kMaxHint)) emit changed();
}

QString PinSetupDialogModel::counterText() const { return QStringLiteral("%1/%2").arg(pin_.size()).arg(kMaxPin); }

void PinSetupDialogModel::submit() {
  // The hint is trimmed only here, so a space typed between two words is not lost while typing.
  if (ready()) finish(sealOf(pin_, hint_.trimmed()));
}

void PinSetupDialogModel::removePin() {
  // The empty PIN skips the validity check on purpose: it means no seal. Without a seal being
  // edited the call does nothing.
  if (editing_) finish(sealOf({}, {}));
}

}  // namespace velaro::app

#include "moc_pin_setup_dialog_model.cpp"
