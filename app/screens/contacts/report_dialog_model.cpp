/*
 * Puts a report question to the user: ask() shows the model on the UI host, and confirm() finishes
 * it with the blocking box's state, which becomes the coroutine's result.
 */
#include "screens/contacts/report_dialog_model.h"

#include "l10n/localisation.h"

namespace velaro::app {

ReportDialogModel::ReportDialogModel(ReportQuestion question, QObject* parent)
    : DialogModel(parent), question_(std::move(question)), block_(question_.offersBlock) {}

QString ReportDialogModel::blockLabel() { return t(QStringLiteral("同时加入黑名单")); }
QString ReportDialogModel::confirmLabel() { return t(QStringLiteral("写邮件")); }
QString ReportDialogModel::cancelLabel() { return t(QStringLiteral("取消")); }

void ReportDialogModel::setBlock(bool block) {
  // Where no block is offered, block_ keeps the false it got from offersBlock in the constructor.
  if (!question_.offersBlock || block == block_) return;
  block_ = block;
  emit blockChanged();
}

QCoro::Task<std::optional<bool>> WindowReportQuestions::ask(ReportQuestion question) {
  auto* dialog = new ReportDialogModel(std::move(question));
  if (onPhone_ && onPhone_()) dialog->showAsSheet();
  QCoro::Task<std::optional<QVariant>> showing = ui_.show(dialog);
  const std::optional<QVariant> answer = co_await std::move(showing);
  // Kept apart from false, which is a confirmed report without blocking.
  if (!answer) co_return std::nullopt;
  co_return answer->toBool();
}

}  // namespace velaro::app

#include "moc_report_dialog_model.cpp"
