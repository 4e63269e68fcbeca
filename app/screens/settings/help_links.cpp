/*
 * Holds the help addresses and opens one in the external browser, with a short series of retries.
 */
#include "screens/settings/help_links.h"

#include <QUrl>
#include <array>

namespace velaro::app {

HelpLinks sorvaniHelpLinks() {
  return {.tutorial = QStringLiteral("https://sorvani.chat/help"),
          .userAgreement = QStringLiteral("https://sorvani.chat/terms"),
          .privacyPolicy = QStringLiteral("https://sorvani.chat/privacy"),
          .supportEmail = QStringLiteral("support@sorvani.chat")};
}

// The address is a copy because the coroutine may outlast the caller's string; the browser and the
// clock are references and must live until it ends.
QCoro::Task<void> openInAppUrl(UrlLauncher& browser, Clock& clock, QString address) {
  constexpr std::array<qint64, 3> waitsMs{0, 300, 600};
  const QUrl url(address, QUrl::StrictMode);
  // Every try of an address that does not parse fails alike.
  if (!url.isValid() || url.scheme().isEmpty()) co_return;
  for (const qint64 waitMs : waitsMs) {
    // The first wait is 0, so the first try goes out without a sleep.
    if (waitMs > 0) co_await clock.sleep(waitMs);
    QCoro::Task<bool> opening = browser.openExternal(url);
    if (co_await std::move(opening)) co_return;
  }
}

}  // namespace velaro::app
