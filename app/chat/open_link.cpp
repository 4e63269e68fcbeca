/*
 * Runs the question, the resolver and the launch in turn, checking the owner after each wait
 * because it may be gone by then.
 */
#include "chat/open_link.h"

#include <QUrl>

#include "l10n/localisation.h"
#include "ui/feedback.h"

namespace velaro::app::chat {

ConfirmRequest openLinkQuestion(const QString& address) {
  return {t(QStringLiteral("打开链接？")), t(QStringLiteral("将用浏览器打开：\n{p0}"), {{"p0", address}}),
          t(QStringLiteral("打开")), false, {}};
}

QCoro::Task<void> openLink(UiHost& ui, UrlLauncher& launcher, QPointer<QObject> owner, LinkOpening opening) {
  QString address = opening.address;
  if (opening.confirm) {
    const std::optional<bool> answer = co_await showConfirmDialog(ui, openLinkQuestion(address));
    // No answer counts as a refusal, as only an explicit true goes on.
    if (answer != true || !owner) co_return;
  }
  if (opening.resolve) {
    address = co_await opening.resolve(address);
    if (!owner) co_return;
  }
  const QUrl url(address);
  bool opened = false;
  // An invalid address skips the launcher and ends in the same snack bar.
  if (url.isValid()) opened = co_await launcher.openExternal(url);
  if (!opened && owner) showSnack(ui, QStringLiteral("无法打开链接"));
}

}  // namespace velaro::app::chat
