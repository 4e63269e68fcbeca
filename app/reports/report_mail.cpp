/*
 * Builds the subject and body of a report and hands them to the mail application as a mailto link.
 * When that cannot be opened, the same text goes to the clipboard and a snack names the address to
 * send it to.
 */
#include "reports/report_mail.h"

#include "l10n/localisation.h"
#include "ui/feedback.h"

namespace velaro::app {

ReportMail userReportMail(const QString& name, const QString& sid, const QString& message) {
  QString body = t(QStringLiteral("被举报的用户：{p0}\n对方 SID：{p1}\n\n举报原因：\n"),
                   {{QStringLiteral("p0"), name}, {QStringLiteral("p1"), sid}});
  // The quoted message goes above the user's details, so the body still ends at the reason
  // heading, where the user types.
  if (!message.isEmpty()) body.prepend(t(QStringLiteral("被举报的消息：{p0}\n"), {{QStringLiteral("p0"), message}}));
  return {.subject = t(QStringLiteral("举报用户 {p0}"), {{QStringLiteral("p0"), name}}), .body = body};
}

ReportMail groupReportMail(const QString& name, const QString& gid) {
  return {.subject = t(QStringLiteral("举报群 {p0}"), {{QStringLiteral("p0"), name}}),
          .body = t(QStringLiteral("被举报的群：{p0}\n群 ID：{p1}\n\n举报原因：\n"),
                    {{QStringLiteral("p0"), name}, {QStringLiteral("p1"), gid}})};
}

QUrl reportMailto(const QString& address, const ReportMail& mail) {
  // Each part is encoded by itself, so that a name like "A&B" becomes "A%26B" and does not start a
  // new mail field. The "@" of the address stays literal.
  const QByteArray encoded = QByteArrayLiteral("mailto:") + QUrl::toPercentEncoding(address, "@") +
                             QByteArrayLiteral("?subject=") + QUrl::toPercentEncoding(mail.subject) +
                             QByteArrayLiteral("&body=") + QUrl::toPercentEncoding(mail.body);
  // The bytes are already encoded, so they are parsed as they stand.
  return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QString reportClipboardText(const QString& address, const ReportMail& mail) {
  return address + QLatin1Char('\n') + mail.subject + QStringLiteral("\n\n") + mail.body;
}

QCoro::Task<void> mailReport(UrlLauncher& launcher, Clipboard& clipboard, UiHost& ui, QString address,
                             ReportMail mail) {
  // The launcher never throws.
  const bool opened = co_await launcher.openExternal(reportMailto(address, mail));
  if (opened) co_return;
  clipboard.setText(reportClipboardText(address, mail));
  ui.showSnack(t(QStringLiteral("没有可用的邮件 App，举报内容已复制，请发送到 {p0}"), {{QStringLiteral("p0"), address}}),
               kSnackDefaultMs);
}

}  // namespace velaro::app
