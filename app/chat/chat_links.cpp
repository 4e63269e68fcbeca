/*
 * Encodes the link menu's choices as strings, reads them back, and runs the deletion of an
 * address. The prefixes are shared by writer and reader, so the two stay in step. Deleting
 * collects the messages concerned, asks with their count, and hands that same list to the caller's
 * function.
 */
#include "chat/chat_links.h"

#include "links/link_rules.h"
#include "l10n/localisation.h"
#include "ui/feedback.h"

namespace velaro::app::chat {

namespace {
const QString kForward = QStringLiteral("forward:");
const QString kDelete = QStringLiteral("delete:");
}  // namespace

QString linkForwardValue(const QString& address) { return kForward + address; }
QString linkDeleteValue(const QString& address) { return kDelete + address; }

LinkMenuChoice readLinkMenuValue(const QString& value) {
  if (value.startsWith(kForward)) return {LinkMenuChoice::forward, value.mid(kForward.size())};
  if (value.startsWith(kDelete)) return {LinkMenuChoice::remove, value.mid(kDelete.size())};
  // Text without a known prefix counts as the address itself, to be opened.
  return {LinkMenuChoice::open, value};
}

ConfirmRequest deleteLinkQuestion(qsizetype messageCount) {
  const QString content =
      messageCount == 1
          ? t(QStringLiteral("是否删除本条消息"))
          : t(QStringLiteral("带这个网址的 {p0} 条消息都会从本机删除，对方那边不受影响。"),
              {{"p0", QString::number(messageCount)}});
  return {t(QStringLiteral("删除这条网址消息？")), content, t(QStringLiteral("删除")), true, QStringLiteral("delete")};
}

// The list, address and function are taken by value, so the coroutine owns them while the dialog
// is open; ui is a reference and must outlive it.
QCoro::Task<void> confirmDeleteLink(UiHost& ui, QList<models::Message> messages, QString address,
                                    DeleteMessages remove) {
  QList<models::Message> carrying = messagesWithLink(messages, address);
  if (carrying.isEmpty()) co_return;
  const ConfirmRequest question = deleteLinkQuestion(carrying.size());
  const std::optional<bool> answer = co_await showConfirmDialog(ui, question);
  // An empty answer is not equal to true, so only an explicit yes deletes.
  if (answer == true) co_await remove(std::move(carrying));
}

}  // namespace velaro::app::chat
