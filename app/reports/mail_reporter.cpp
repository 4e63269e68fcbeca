/*
 * Walks a report from the confirming question to a prepared mail, with blocking in between for a
 * person. The flow suspends at the question and at the mail, so it looks again at whether the
 * asking page still exists before it goes on.
 */
#include "reports/mail_reporter.h"

#include "l10n/localisation.h"
#include "reports/report_mail.h"

namespace velaro::app {

QCoro::Task<bool> MailReporter::reportUser(QPointer<const QObject> page, AccountPtr account, QString name,
                                           QString sid, QString message) {
  // Copied into the coroutine, so the steps after a suspension do not read the reporter's own
  // member.
  const MailReporterServices services = services_;
  ReportQuestion question{
      .title = t(QStringLiteral("举报\"{p0}\""), {{QStringLiteral("p0"), name}}),
      .text = t(QStringLiteral("将用邮件发送到客服邮箱 {p0}，邮件里已经填好对方的信息。请写明原因，可以附上聊天截图。"),
                {{QStringLiteral("p0"), services.supportAddress}}),
      .offersBlock = true};
  QCoro::Task<std::optional<bool>> asking = services.questions.ask(std::move(question));
  const std::optional<bool> block = co_await std::move(asking);
  // No value means the question was not confirmed; false means confirmed without blocking, and the
  // mail still follows.
  if (!block || !page) co_return false;
  if (*block) services.state.block(account, sid, name);
  // Blocking can close the page that showed the person.
  if (!page) co_return *block;
  QCoro::Task<void> mailing = mailReport(services.launcher, services.clipboard, services.ui,
                                         services.supportAddress, userReportMail(name, sid, message));
  co_await std::move(mailing);
  // Tells whether the person was blocked, not whether a mail went out.
  co_return *block;
}

QCoro::Task<void> MailReporter::reportGroup(QPointer<const QObject> page, AccountPtr, GroupPtr group) {
  const MailReporterServices services = services_;
  ReportQuestion question{
      .title = t(QStringLiteral("举报\"{p0}\""), {{QStringLiteral("p0"), group->name}}),
      .text = t(QStringLiteral("将用邮件发送到客服邮箱 {p0}，邮件里已经填好这个群的信息。请写明原因，可以附上聊天截图。"),
                {{QStringLiteral("p0"), services.supportAddress}}),
      .offersBlock = false};
  QCoro::Task<std::optional<bool>> asking = services.questions.ask(std::move(question));
  const std::optional<bool> confirmed = co_await std::move(asking);
  // No block is offered here, so either value counts as a confirmation.
  if (!confirmed || !page) co_return;
  QCoro::Task<void> mailing = mailReport(services.launcher, services.clipboard, services.ui,
                                         services.supportAddress, groupReportMail(group->name, group->gid));
  co_await std::move(mailing);
}

}  // namespace velaro::app
