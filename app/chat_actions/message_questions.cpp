/*
 * Builds the dialog for each recall or delete question and reduces the answer to a plain bool. The
 * public functions only fill in the request, then hand it to confirmed, which waits for the
 * dialog.
 */
#include "chat_actions/message_questions.h"

#include "l10n/localisation.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

QCoro::Task<bool> confirmed(UiHost& ui, ConfirmRequest question) {
  const std::optional<bool> answer = co_await showConfirmDialog(ui, std::move(question));
  // A dismissed dialog gives an empty optional, which compares unequal to true and so counts as a
  // refusal.
  co_return answer == true;
}

}  // namespace

QCoro::Task<bool> confirmRecall(UiHost& ui) {
  ConfirmRequest question{.content = t(QStringLiteral("撤回这条消息？")),
                          .confirmLabel = t(QStringLiteral("撤回"))};
  // The request moves into the coroutine's own parameter and outlives this function; ui is held by
  // reference and must last until the answer.
  return confirmed(ui, std::move(question));
}

QCoro::Task<bool> confirmDeleteMessage(UiHost& ui) {
  ConfirmRequest question{.title = t(QStringLiteral("删除这条消息？")),
                          .content = t(QStringLiteral("是否删除本条消息")),
                          .confirmLabel = t(QStringLiteral("删除")),
                          .destructive = true,
                          .icon = QStringLiteral("delete")};
  return confirmed(ui, std::move(question));
}

QCoro::Task<bool> confirmDeleteItems(UiHost& ui, qsizetype count) {
  ConfirmRequest question{
      .title = t(QStringLiteral("删除这 {p0} 项？"), {{QStringLiteral("p0"), QString::number(count)}}),
      .content = t(QStringLiteral("只删除本机的记录，对方那边不受影响")),
      .confirmLabel = t(QStringLiteral("删除")),
      .destructive = true};
  return confirmed(ui, std::move(question));
}

}  // namespace velaro::app
