/*
 * Builds the outward-facing services around one shared WebTools, so that callbacks, previews,
 * places and map tiles use the same web client and resolver. A client or resolver given in the
 * options takes the place of the owned one.
 */
#include "state/periphery.h"

#include "media/qt_blob_http.h"
#include "relay_client/relay_endpoint.h"

namespace velaro::app {
namespace {

std::unique_ptr<BlobHttp> systemTrustWeb(const PeripheryOptions& options) {
  if (options.web) return nullptr;
  return std::make_unique<QtBlobHttp>(RelayEndpoint{});
}

LocationSettings placeSettings(const PeripheryOptions& options) {
  LocationSettings settings = options.places;
  settings.allowLoopback = settings.allowLoopback || options.allowLoopback;
  return settings;
}

}  // namespace

QCoro::Task<bool> AskedReshareConsent::allowReshare(QString callbackHost, int recipientCount) {
  if (!question) co_return false;
  // The copy keeps the callable alive while its task is suspended, even if question is replaced
  // meanwhile.
  const Question asking = question;
  co_return co_await asking(std::move(callbackHost), recipientCount);
}

// Members are built in the order the class declares them, not the order written here: ownWeb_ and
// ownResolver_ must stay declared before tools_, and tools_ before the services that are given it.
// ownWeb_ is null when options.web is set, so it must not be used in that case.
Periphery::Periphery(PeripheryOptions options, Clock& clock, SecretStore& secrets, PushAppState& pushState,
                     PushRelay& pushRelay)
    : ownWeb_(systemTrustWeb(options)),
      settings_(placeSettings(options)),
      tools_{options.web ? *options.web : *ownWeb_, clock, options.resolver ? *options.resolver : ownResolver_},
      fetcher_(tools_, DestinationRules{options.allowLoopback, false}),
      turns_(clock),
      pushKeys_(secrets),
      links(tools_, reshareConsent, options.allowLoopback),
      previews(fetcher_),
      places(tools_, turns_, settings_),
      mapTiles(tools_, settings_, options.mapTileCache),
      location(geolocation_, clock),
      push(pushState, pushRelay, pushTokens_, pushKeys_, notifier_, clock) {}

Periphery::~Periphery() = default;

}  // namespace velaro::app
