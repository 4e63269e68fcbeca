#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <functional>
#include <memory>

#include "links/link_callbacks.h"
#include "links/link_fetcher.h"
#include "links/link_meta_cache.h"
#include "media/blob_http.h"
#include "places/location_settings.h"
#include "places/location_source.h"
#include "places/map_tiles.h"
#include "places/places.h"
#include "places/qt_geolocation.h"
#include "push/freedesktop_notifier.h"
#include "push/push_key_store.h"
#include "push/push_ports.h"
#include "push/push_service.h"
#include "push/push_token_source.h"
#include "runtime/clock.h"
#include "secret_store/secret_store.h"
#include "shares/share_receiver.h"
#include "web/destination_rules.h"

// The services that reach past the relay: outside web servers (link
// previews, the callbacks of authorised links, place look-ups), items shared
// into the app, the device's location and push registration.
namespace velaro::app {

struct PeripheryOptions {
  // Outside web servers; empty: the system's trust store and resolver.
  BlobHttp* web = nullptr;
  HostResolver* resolver = nullptr;
  // Lets the web services sit on loopback, for local test servers only.
  bool allowLoopback = false;
  LocationSettings places;
  // Where map tiles are kept between runs; empty: in memory only.
  QString mapTileCache;
};

// Puts a reshare to the user: the screens set the question; without one
// nothing is sent to the link's server.
class AskedReshareConsent final : public ReshareConsent {
 public:
  using Question = std::function<QCoro::Task<bool>(QString callbackHost, int recipientCount)>;
  QCoro::Task<bool> allowReshare(QString callbackHost, int recipientCount) override;
  Question question;
};

// Owned by AppState, main thread only; made by its constructor. The clock,
// secret store and the ports outlive it.
class Periphery {
 public:
  Periphery(PeripheryOptions options, Clock& clock, SecretStore& secrets, PushAppState& pushState,
            PushRelay& pushRelay);
  ~Periphery();
  Periphery(const Periphery&) = delete;
  Periphery& operator=(const Periphery&) = delete;

  const LocationSettings& locationSettings() const { return settings_; }
  WebTools webTools() const { return tools_; }

 private:
  std::unique_ptr<BlobHttp> ownWeb_;
  SystemHostResolver ownResolver_;
  LocationSettings settings_;
  WebTools tools_;
  WebLinkFetcher fetcher_;
  ReverseGeocodeTurns turns_;
  QtGeolocationFacility geolocation_;
  FcmTokenSource pushTokens_;
  SecurePushKeyStore pushKeys_;
  FreedesktopNotifier notifier_;

 public:
  AskedReshareConsent reshareConsent;
  LinkCallbacks links;
  LinkMetaCache previews;
  ShareReceiver shares;
  OsmPlaces places;
  MapTiles mapTiles;
  DeviceLocationSource location;
  PushService push;
};

}  // namespace velaro::app
