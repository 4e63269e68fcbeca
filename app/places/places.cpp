/*
 * Asks two web services about places and turns their JSON into Place values. A look-up builds its
 * query, getText() fetches the body, and a static parser reads it; a failure on the way becomes
 * none or an empty list. Reverse look-ups first wait for their turn in ReverseGeocodeTurns, while
 * nearby() and search() go straight out through photon(). The look-ups work on copies of the tools
 * and settings, because their owner may be destroyed while they wait.
 */
#include "places/places.h"

#include <QStringDecoder>
#include <cmath>
#include <nlohmann/json.hpp>

#include "l10n/localisation.h"
#include "preferences/app_version.h"

namespace velaro::app {
namespace {

using Json = nlohmann::json;

constexpr qint64 kTurnSpacingMs = 1'100;
constexpr qint64 kHeadLimitMs = 10'000;
constexpr qint64 kMaxAnswerBytes = 2 * 1024 * 1024;
constexpr int kMaxRedirects = 5;

// The value must be a string, as get() throws for other types; the callers check that first.
QString text(const Json& value) { return QString::fromStdString(value.get<std::string>()); }

// Takes a coordinate written either as a JSON string or as a number; both go through the same text
// conversion.
std::optional<double> decimalOf(const Json& value) {
  QString form;
  if (value.is_string()) {
    form = text(value);
  } else if (value.is_number()) {
    form = QString::fromStdString(value.dump());
  } else {
    return std::nullopt;
  }
  bool ok = false;
  const double number = form.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(number)) return std::nullopt;
  return number;
}

// A missing key, a value that is no string and a blank string all give an empty result, so callers
// need to test only for that.
QString trimmedProperty(const Json& properties, const char* key) {
  const auto found = properties.find(key);
  return found != properties.end() && found->is_string() ? text(*found).trimmed() : QString();
}

std::optional<Place> photonPlace(const Json& feature) {
  if (!feature.is_object()) return std::nullopt;
  const auto geometry = feature.find("geometry");
  const auto properties = feature.find("properties");
  if (geometry == feature.end() || !geometry->is_object() || properties == feature.end() || !properties->is_object()) {
    return std::nullopt;
  }
  const auto coordinates = geometry->find("coordinates");
  if (coordinates == geometry->end() || !coordinates->is_array() || coordinates->size() < 2 ||
      !(*coordinates)[0].is_number() || !(*coordinates)[1].is_number()) {
    return std::nullopt;
  }
  const Json& props = *properties;
  QStringList streetParts{trimmedProperty(props, "street"), trimmedProperty(props, "housenumber")};
  // An empty string equals QString(), so absent parts go and the join leaves no stray space.
  streetParts.removeAll(QString());
  const QString street = streetParts.join(QLatin1Char(' '));
  const QString name = trimmedProperty(props, "name");
  // The street serves as the title only when the place has no name; with a name it opens the
  // address instead.
  QString title = street;
  QStringList parts;
  if (!name.isEmpty()) {
    title = name;
    if (!street.isEmpty()) parts.push_back(street);
  }
  for (const char* key : {"district", "city", "state", "country"}) {
    const QString part = trimmedProperty(props, key);
    // Skips repeats: name "Museum", street "Main Street 5", city and state "Berlin" and country
    // "Germany" give the address "Main Street 5, Berlin, Germany".
    if (!part.isEmpty() && !parts.contains(part) && part != title) parts.push_back(part);
  }
  if (title.isEmpty() && parts.isEmpty()) return std::nullopt;
  // GeoJSON puts the longitude first: [13.4, 52.5] becomes latitude 52.5 and longitude 13.4.
  return Place{title, parts.join(QStringLiteral(", ")), (*coordinates)[1].get<double>(), (*coordinates)[0].get<double>()};
}

using Query = QList<std::pair<QString, QString>>;

Query reverseQuery(double lat, double lng) {
  return {{QStringLiteral("format"), QStringLiteral("jsonv2")}, {QStringLiteral("lat"), shortestDecimal(lat)},
          {QStringLiteral("lon"), shortestDecimal(lng)}, {QStringLiteral("zoom"), QStringLiteral("18")}};
}

Query nearbyQuery(double lat, double lng) {
  return {{QStringLiteral("lat"), shortestDecimal(lat)}, {QStringLiteral("lon"), shortestDecimal(lng)},
          {QStringLiteral("limit"), QStringLiteral("20")}, {QStringLiteral("radius"), QStringLiteral("0.5")}};
}

Query searchQuery(const QString& text, double lat, double lng) {
  return {{QStringLiteral("q"), text}, {QStringLiteral("lat"), shortestDecimal(lat)},
          {QStringLiteral("lon"), shortestDecimal(lng)}, {QStringLiteral("limit"), QStringLiteral("20")}};
}

// The body of a 200 answer as strict UTF-8; none for every failure. An
// empty base URL is a service that is not configured.
QCoro::Task<std::optional<QString>> getText(WebTools tools, LocationSettings settings, QString base, QString path,
                                            Query query) {
  if (base.isEmpty()) co_return std::nullopt;
  QByteArray encoded;
  for (const auto& [key, value] : query) {
    if (!encoded.isEmpty()) encoded += '&';
    // Encoding each key and value keeps typed text from breaking the query: "Bar & Grill" becomes
    // "Bar%20%26%20Grill". The result is plain ASCII, so the Latin-1 conversion below loses
    // nothing.
    encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
  }
  WebFetchRequest request;
  request.url = QUrl(base + path + QLatin1Char('?') + QString::fromLatin1(encoded), QUrl::StrictMode);
  request.headers = {{"user-agent", placesUserAgent(settings).toUtf8()},
                     {"accept-language", langCode(currentLang()).toLatin1()}};
  request.maxRedirects = kMaxRedirects;
  request.maxBytes = kMaxAnswerBytes;
  request.stepLimitMs = kHeadLimitMs;
  request.rules.allowLoopback = settings.allowLoopback;
  WebFetchReply reply;
  try {
    reply = co_await fetchWeb(tools, request);
  } catch (...) {
    // Swallowed here to keep the promise of PlacesService that nothing is thrown.
    co_return std::nullopt;
  }
  if (reply.status != 200) co_return std::nullopt;
  // Stateless makes a character cut off at the end of the body an error, instead of being held
  // back for more input.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoding happens in this conversion to QString, so hasError() means something only after
  // it.
  QString body = decoder(reply.body);
  if (decoder.hasError()) co_return std::nullopt;
  co_return body;
}

QCoro::Task<QList<Place>> photon(WebTools tools, LocationSettings settings, QString path, Query query) {
  const QString base = settings.searchServiceBaseUrl;
  const std::optional<QString> body = co_await getText(tools, settings, base, path, query);
  // Callers cannot tell a failed request from a search without matches.
  if (!body) co_return QList<Place>{};
  co_return OsmPlaces::parsePhoton(*body);
}

}  // namespace

// Also used by MapTiles::fetch(), so tile and place requests identify the application in the same
// way.
QString placesUserAgent(const LocationSettings& settings) {
  return QStringLiteral("SorvaniChat/") + QLatin1String(appVersionLabel) + QStringLiteral(" (") +
         settings.applicationId + QLatin1Char(')');
}

// The first link is already complete, so the first caller does not wait.
ReverseGeocodeTurns::ReverseGeocodeTurns(Clock& clock) : clock_(clock) { tail_.set(true); }

// Forms a chain: each caller waits for the link of the one before and leaves its own for the next.
// Calls at 0, 100 and 200 ms go ahead at 0, 1,100 and 2,200 ms.
QCoro::Task<void> ReverseGeocodeTurns::take() {
  const OneShot<bool> previous = tail_;
  OneShot<bool> mine;
  // Replaced before the wait; otherwise callers arriving meanwhile would wait for the same link
  // and go ahead together.
  tail_ = mine;
  co_await previous;
  // One timer member is enough, because the next caller gets here only after this timer has
  // completed its link. Copies of a OneShot share their state, so setting this one releases
  // whoever holds tail_.
  spacing_ = clock_.startTimer(kTurnSpacingMs, [mine]() mutable { mine.set(true); });
}

OsmPlaces::OsmPlaces(WebTools tools, ReverseGeocodeTurns& turns, const LocationSettings& settings)
    : tools_(tools), turns_(turns), settings_(settings) {}

QString OsmPlaces::userAgent() const { return placesUserAgent(settings_); }

QCoro::Task<std::optional<Place>> OsmPlaces::reverse(double lat, double lng) {
  // Copied before the first wait; after it no member is used, as this object may be gone by then.
  const WebTools tools = tools_;
  const LocationSettings settings = settings_;
  co_await turns_.take();
  const Query query = reverseQuery(lat, lng);
  const std::optional<QString> body =
      co_await getText(tools, settings, settings.reverseGeocoderBaseUrl, QStringLiteral("/reverse"), query);
  if (!body) co_return std::nullopt;
  co_return parseNominatim(*body);
}

QCoro::Task<QList<Place>> OsmPlaces::nearby(double lat, double lng) {
  const Query query = nearbyQuery(lat, lng);
  // The path matches the one in reverse(), but photon() sends it to the search service, and it
  // takes no turn.
  co_return co_await photon(tools_, settings_, QStringLiteral("/reverse"), query);
}

QCoro::Task<QList<Place>> OsmPlaces::search(QString text, double lat, double lng) {
  const Query query = searchQuery(text, lat, lng);
  co_return co_await photon(tools_, settings_, QStringLiteral("/api/"), query);
}

std::optional<Place> OsmPlaces::parseNominatim(const QString& body) {
  // With exceptions turned off, malformed JSON gives a discarded value, which fails the
  // is_object() test.
  const Json doc = Json::parse(body.toStdString(), nullptr, false);
  if (!doc.is_object() || !doc.contains("display_name") || !doc["display_name"].is_string()) return std::nullopt;
  // Both keys must be known to exist, since operator[] on a const object has no defined result for
  // a missing key.
  if (!doc.contains("lat") || !doc.contains("lon")) return std::nullopt;
  const std::optional<double> lat = decimalOf(doc["lat"]);
  const std::optional<double> lng = decimalOf(doc["lon"]);
  if (!lat || !lng) return std::nullopt;
  const QString name = doc.contains("name") && doc["name"].is_string() ? text(doc["name"]) : QString();
  // The coordinates are those of the place found, which may differ from the point asked about. A
  // missing name is left empty and does not reject the place.
  return Place{name, text(doc["display_name"]), *lat, *lng};
}

QList<Place> OsmPlaces::parsePhoton(const QString& body) {
  const Json doc = Json::parse(body.toStdString(), nullptr, false);
  QList<Place> out;
  if (!doc.is_object() || !doc.contains("features") || !doc["features"].is_array()) return out;
  for (const Json& feature : doc["features"]) {
    // An unusable feature is skipped alone; the others keep the order of the answer.
    if (std::optional<Place> place = photonPlace(feature)) out.push_back(*place);
  }
  return out;
}

}  // namespace velaro::app
