/*
 * Applies the size limits for unasked downloads and decides whether the connection counts as
 * mobile data. isCellularNetwork calls its source, by default platformConnectionKinds, and hands
 * the kinds to isCellularResult. An unclear connection or a failed check ends in the stricter
 * answer, true.
 */
#include "media/auto_download.h"

#include <QNetworkInformation>
#include <exception>

#include "runtime/log.h"

namespace velaro::app::media {

bool shouldAutoDownload(const MediaInfo& media, bool onMobileData) {
  // Without this test a size of 0 or less would pass every limit below.
  if (media.ct_size <= 0) return false;
  if (media.kind == QLatin1String("image")) {
    // Limits are inclusive: on mobile data 2,097,152 bytes pass and one more does not.
    return media.ct_size <= (onMobileData ? kAutoImageBytesOnMobile : kAutoImageBytes);
  }
  if (media.kind == QLatin1String("audio")) return !onMobileData || media.ct_size <= kAutoAudioBytesOnMobile;
  return false;
}

bool isCellularResult(const QList<ConnectionKind>& kinds) {
  // Mobile wins even when Wi-Fi is listed beside it; an empty list also ends in true.
  if (kinds.contains(ConnectionKind::mobile)) return true;
  return !kinds.contains(ConnectionKind::wifi) && !kinds.contains(ConnectionKind::ethernet);
}

QList<ConnectionKind> platformConnectionKinds() {
  // Must come before instance(), which is null until a backend is loaded.
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::TransportMedium)) {
    throw std::runtime_error("no connectivity backend reports the transport medium");
  }
  const QNetworkInformation* information = QNetworkInformation::instance();
  if (information->reachability() == QNetworkInformation::Reachability::Disconnected) {
    return {ConnectionKind::none};
  }
  switch (information->transportMedium()) {
    case QNetworkInformation::TransportMedium::Cellular:
      return {ConnectionKind::mobile};
    case QNetworkInformation::TransportMedium::WiFi:
      return {ConnectionKind::wifi};
    case QNetworkInformation::TransportMedium::Ethernet:
      return {ConnectionKind::ethernet};
    case QNetworkInformation::TransportMedium::Bluetooth:
      return {ConnectionKind::bluetooth};
    case QNetworkInformation::TransportMedium::Unknown:
      break;
  }
  return {ConnectionKind::other};
}

QCoro::Task<bool> isCellularNetwork(ConnectionKindsSource source) {
  try {
    co_return isCellularResult(source());
  } catch (const std::exception&) {
    relayLog(QStringLiteral("connectivity check failed: ") + logType(std::current_exception()));
  }
  // Reached only after a caught failure.
  co_return true;
}

}  // namespace velaro::app::media
