/*
 * Gives the app's fixed help addresses and opens an address through the launcher, with a few
 * retries.
 */
#include "desktop/settings/help_links.h"

#include <QUrl>
#include <array>

namespace velaro::app {

HelpLinks sorvaniHelpLinks() {
  return {.tutorial = QStringLiteral("https://sorvani.chat/help"),
          .userAgreement = QStringLiteral("https://sorvani.chat/terms"),
          .privacyPolicy = QStringLiteral("https://sorvani.chat/privacy"),
          .supportEmail = QStringLiteral("support@sorvani.chat")};
}

QCoro::Task<void> openInAppUrl(UrlLauncher& browser, Clock& clock, QString address) {
  constexpr std::array<qint64, 3> waitsMs{0, 300, 600};
  const QUrl url(address, QUrl::StrictMode);
  const bool parsed = url.isValid() && !url.scheme().isEmpty();
  // Tries at once, then after 300 ms and another 600 ms, stopping at the first success. An address
  // without a scheme never reaches the launcher.
  for (const qint64 waitMs : waitsMs) {
    if (waitMs > 0) co_await clock.sleep(waitMs);
    if (parsed && co_await browser.openExternal(url)) co_return;
  }
}

}  // namespace velaro::app
