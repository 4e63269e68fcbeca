/*
 * Offers the burn times as labelled choices and holds the selected seconds until done() finishes
 * the dialog with them or cancel() dismisses it.
 */
#include "screens/composer/burn_dialog_model.h"

#include <QVariantMap>

#include "chat/message_summaries.h"
#include "chat_actions/burn_time.h"
#include "l10n/localisation.h"

namespace velaro::app {

// The current time is not checked against the choices: done() without a select() hands it back as
// it came.
BurnDialogModel::BurnDialogModel(std::int64_t current, QObject* parent) : DialogModel(parent), selected_(current) {}

QString BurnDialogModel::title() const { return t(QStringLiteral("阅后即焚")); }

QString BurnDialogModel::note() const { return t(QStringLiteral("对方阅读后开始倒数，时间到删除")); }

QVariantList BurnDialogModel::choices() const {
  QVariantList list;
  for (const std::int64_t seconds : kBurnChoices) {
    // Zero means off and gets its own word instead of a duration label.
    const QString label = seconds == 0 ? t(QStringLiteral("关闭")) : chat::burnTtlLabel(seconds);
    list.append(QVariantMap{{QStringLiteral("seconds"), static_cast<int>(seconds)}, {QStringLiteral("label"), label}});
  }
  return list;
}

QString BurnDialogModel::doneLabel() const { return t(QStringLiteral("完成")); }

QString BurnDialogModel::cancelLabel() const { return t(QStringLiteral("取消")); }

void BurnDialogModel::select(int seconds) {
  // Choosing the selected time again leaves it selected; it does not toggle.
  if (selected_ == seconds) return;
  selected_ = seconds;
  emit selectedChanged();
}

}  // namespace velaro::app

#include "moc_burn_dialog_model.cpp"
