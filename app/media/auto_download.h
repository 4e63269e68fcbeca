#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <functional>

#include "bindings/messaging_records.h"

// Whether a received attachment may be fetched without the user asking, and
// whether the connection counts as mobile data.
namespace velaro::app::media {

inline constexpr qint64 kAutoImageBytesOnMobile = 2'097'152;
inline constexpr qint64 kAutoImageBytes = 10'485'760;
inline constexpr qint64 kAutoAudioBytesOnMobile = 2'097'152;

// By ciphertext size: small images always, audio on any size off mobile data,
// nothing else.
bool shouldAutoDownload(const MediaInfo& media, bool onMobileData);

enum class ConnectionKind { none, mobile, wifi, ethernet, vpn, bluetooth, satellite, other };

// Mobile data counts; Wi-Fi or Ethernet without it does not; anything else
// (only VPN, Bluetooth, nothing reported) is taken as metered.
bool isCellularResult(const QList<ConnectionKind>& kinds);

// What the platform reports now; it may throw.
using ConnectionKindsSource = std::function<QList<ConnectionKind>()>;
QList<ConnectionKind> platformConnectionKinds();

// A failing source counts as mobile data, so nothing large is fetched on a guess.
QCoro::Task<bool> isCellularNetwork(ConnectionKindsSource source = platformConnectionKinds);

}  // namespace velaro::app::media
