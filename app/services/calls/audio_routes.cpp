/*
 * Offers the audio outputs reported by the devices as call routes. load() lists them, keeps the
 * outputs with a known id and picks the current route from the last selection or, failing that,
 * from a fixed preference. select() records that selection and then asks the devices to switch.
 * Listeners share the one callback slot of MediaDevices, which is taken with the first listener
 * and given back with the last. Failures of listing and selecting are logged and do not reach the
 * caller.
 */
#include "services/calls/audio_routes.h"

#include <algorithm>

#include "runtime/log.h"

namespace velaro::app::calls {

namespace {

std::optional<AudioRouteKind> routeKindOfDevice(const QString& deviceId) {
  if (deviceId == u"earpiece") return AudioRouteKind::earpiece;
  if (deviceId == u"speaker") return AudioRouteKind::speaker;
  if (deviceId == u"bluetooth") return AudioRouteKind::bluetooth;
  if (deviceId == u"wired-headset") return AudioRouteKind::wired;
  return std::nullopt;
}

const char* routeKindName(AudioRouteKind kind) {
  switch (kind) {
    case AudioRouteKind::earpiece:
      return "earpiece";
    case AudioRouteKind::speaker:
      return "speaker";
    case AudioRouteKind::bluetooth:
      return "bluetooth";
    case AudioRouteKind::wired:
      return "wired";
  }
  // Reached only by a value outside the enum, as the declared kinds return above.
  return "earpiece";
}

std::optional<AudioRoute> firstRouteOf(const QList<AudioRoute>& routes, AudioRouteKind kind) {
  const auto found = std::ranges::find(routes, kind, &AudioRoute::kind);
  if (found == routes.end()) return std::nullopt;
  return *found;
}

}  // namespace

PlatformAudioRouter::~PlatformAudioRouter() {
  // The installed callback captures this, so it must be gone before the router is.
  if (!listeners_.empty()) devices_.setDeviceChange({});
}

QCoro::Task<AudioRoutes> PlatformAudioRouter::load() {
  AudioRoutes loaded;
  try {
    QCoro::Task<QList<MediaDeviceInfo>> listing = devices_.enumerateDevices();
    const QList<MediaDeviceInfo> devices = co_await std::move(listing);
    for (const MediaDeviceInfo& device : devices) {
      if (device.kind != u"audiooutput") continue;
      const std::optional<AudioRouteKind> kind = routeKindOfDevice(device.deviceId);
      if (!kind) continue;
      loaded.routes.append({.kind = *kind,
                            .deviceId = device.deviceId,
                            .label = *kind == AudioRouteKind::bluetooth ? device.label : QString()});
    }
  } catch (...) {
    relayLog(QStringLiteral("audio routes failed: ") + logType(std::current_exception()));
    co_return AudioRoutes{};
  }
  if (remembered_ && loaded.routes.contains(*remembered_)) {
    // Takes the listed entry rather than the remembered one: they are equal by kind and device id,
    // but the label may have changed.
    loaded.current = *std::ranges::find(loaded.routes, *remembered_);
  } else {
    // With earpiece, speaker and wired-headset listed and nothing remembered, bluetooth finds
    // nothing and wired becomes current. With the speaker alone, current stays empty.
    for (const AudioRouteKind kind : {AudioRouteKind::bluetooth, AudioRouteKind::wired, AudioRouteKind::earpiece}) {
      loaded.current = firstRouteOf(loaded.routes, kind);
      if (loaded.current) break;
    }
  }
  co_return loaded;
}

int PlatformAudioRouter::addChangeListener(std::function<void()> listener) {
  if (listeners_.empty()) devices_.setDeviceChange([this] { changed(); });
  // Ids count up and are not reused, so a stale id cannot remove a later listener.
  const int id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void PlatformAudioRouter::removeChangeListener(int id) {
  if (listeners_.erase(id) && listeners_.empty()) devices_.setDeviceChange({});
}

void PlatformAudioRouter::changed() {
  // Iterates over a copy because a listener may add or remove listeners. The check below skips one
  // removed earlier in the same round; one added meanwhile waits for the next change.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    if (listeners_.contains(id)) listener();
  }
}

QCoro::Task<void> PlatformAudioRouter::select(AudioRoute route) {
  // The caller switches the loudspeaker through the call service.
  if (route.kind == AudioRouteKind::speaker) co_return;
  // Set before the await, so a load() that overlaps the switch already sees this route; a failed
  // switch leaves it remembered.
  remembered_ = route;
  try {
    QCoro::Task<void> selecting = devices_.selectAudioOutput(route.deviceId);
    co_await std::move(selecting);
  } catch (...) {
    relayLog(QStringLiteral("audio route ") + QLatin1String(routeKindName(route.kind)) + QStringLiteral(" failed: ") +
             logType(std::current_exception()));
  }
}

}  // namespace velaro::app::calls
