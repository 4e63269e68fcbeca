/*
 * Turns the command line into launch settings. Paths are made absolute and the relay gets its
 * defaults first; then each map and place service is settled from its public default, the settings
 * file and its option. The data folder has to be known before that last step, because the settings
 * file lies in it. An unusable service address costs a warning and leaves the earlier value in
 * force.
 */
#include "launch_options.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <optional>

#include "settings_file.h"

namespace velaro::host {
namespace {

const QString kDefaultRelayHost = QStringLiteral("localhost:8443");

// The map and place services of a fresh install: the OpenStreetMap
// project's public ones. Their usage policies ask for an agent that names
// the app, a tile cache and one reverse look-up a second, which the places
// module keeps.
struct PlaceService {
  // Serves as both the option's name and the key in the settings file.
  const char* name;
  // A member pointer, so that one loop can fill a different setting for each service.
  QString app::LaunchSettings::*field;
  const char* publicDefault;
  // True for an address with tile placeholders, which serviceAddress checks by other rules.
  bool isTemplate;
};
const PlaceService kPlaceServices[] = {
    {"map-tiles", &app::LaunchSettings::mapTiles, "https://tile.openstreetmap.org/{z}/{x}/{y}.png", true},
    {"place-search", &app::LaunchSettings::placeSearch, "https://photon.komoot.io", false},
    {"reverse-geocoder", &app::LaunchSettings::reverseGeocoder, "https://nominatim.openstreetmap.org", false},
    {"web-map-page", &app::LaunchSettings::webMapPage, "https://www.openstreetmap.org", false},
    {"web-map-search", &app::LaunchSettings::webMapSearch, "https://www.openstreetmap.org", false},
};

QString localRelayCa() {
  const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME", QDir::home().filePath(QStringLiteral(".local/share")));
  const QString ca = QDir(dataHome).filePath(QStringLiteral("sorvani/relay/tls/ca.pem"));
  // Empty when the file is absent, so the settings do not name a CA that is not there.
  return QFileInfo::exists(ca) ? ca : QString();
}

// The value as the service takes it (an origin without its trailing
// slashes), or none when it is no address of that kind; empty stays empty.
std::optional<QString> serviceAddress(const PlaceService& service, QString value) {
  // An empty value is valid and turns the service off, whereas nullopt means refused.
  if (value.isEmpty()) return value;
  // A template is an address once a tile's numbers stand in its places.
  QString address = value;
  if (service.isTemplate) {
    // Strict parsing rejects raw braces, so "/{z}/{x}/{y}.png" is checked as "/0/0/0.png".
    for (const QString& place : {QStringLiteral("{z}"), QStringLiteral("{x}"), QStringLiteral("{y}")}) {
      address.replace(place, QStringLiteral("0"));
    }
  }
  const QUrl url(address, QUrl::StrictMode);
  const bool web =
      url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") && !url.host().isEmpty();
  if (service.isTemplate) {
    // Looks at value, because the placeholders are already gone from address. An accepted template
    // is returned unchanged.
    const bool tiles = value.contains(u"{z}") && value.contains(u"{x}") && value.contains(u"{y}");
    return web && tiles ? std::optional(value) : std::nullopt;
  }
  // A path is allowed here, but a query or fragment is not.
  if (!web || url.hasQuery() || url.hasFragment()) return std::nullopt;
  while (value.endsWith(QLatin1Char('/'))) value.chop(1);
  return value;
}

void applyPlaceServices(app::LaunchSettings& settings, const QCommandLineParser& parser) {
  QStringList names;
  for (const PlaceService& service : kPlaceServices) names << QString::fromLatin1(service.name);
  const SettingsFile file =
      readSettingsFile(QDir(effectiveDataFolder(settings)).filePath(kSettingsFileName), names);
  for (const QString& problem : file.problems) qWarning().noquote() << problem;

  for (const PlaceService& service : kPlaceServices) {
    const QString name = QString::fromLatin1(service.name);
    QString& field = settings.*service.field;
    // The starting point that stays if neither source below gives a usable address.
    field = QString::fromLatin1(service.publicDefault);
    // The file comes before the command line, so the option wins when both are usable. With a good
    // address in the file and a malformed option, the file's address stays.
    for (const auto& [given, from] : {std::pair{file.values.value(name), file.values.contains(name)},
                                      std::pair{parser.value(name), parser.isSet(name)}}) {
      // Tests presence rather than emptiness, since a value given as empty must reach the field to
      // turn the service off.
      if (!from) continue;
      if (const std::optional<QString> address = serviceAddress(service, given)) {
        field = *address;
      } else {
        qWarning().noquote()
            << QStringLiteral("%1 \"%2\" is not a usable address; it stays \"%3\"").arg(name, given, field);
      }
    }
  }
}

}  // namespace

app::LaunchSettings parseLaunchOptions(const QStringList& arguments) {
  QCommandLineParser parser;
  const QCommandLineOption dataDir(QStringLiteral("data-dir"), QString(), QStringLiteral("DIR"));
  const QCommandLineOption relay(QStringLiteral("relay"), QString(), QStringLiteral("HOST"));
  const QCommandLineOption relayCa(QStringLiteral("relay-ca"), QString(), QStringLiteral("FILE"));
  const QCommandLineOption mobile(QStringLiteral("mobile"));
  parser.addOptions({dataDir, relay, relayCa, mobile});
  // Registered under the table's names, by which applyPlaceServices later queries the parser.
  for (const PlaceService& service : kPlaceServices) {
    parser.addOption(QCommandLineOption(QString::fromLatin1(service.name), QString(), QStringLiteral("URL")));
  }
  // Unknown options and stray arguments are no reason not to start.
  parser.parse(arguments);

  // An option that was not given reads as an empty string, so an empty --relay counts as none.
  app::LaunchSettings settings{.dataFolder = parser.value(dataDir),
                               .relayHost = parser.value(relay),
                               .relayCaFile = parser.value(relayCa),
                               .mobile = parser.isSet(mobile)};
  // Makes the folder independent of the working directory: "x" given in /a becomes /a/x. An empty
  // value must stay empty, because QDir would take it as the working directory and hide the
  // platform's default.
  if (!settings.dataFolder.isEmpty()) settings.dataFolder = QDir(settings.dataFolder).absolutePath();
  if (settings.relayHost.isEmpty()) {
    settings.relayHost = kDefaultRelayHost;
    // The local CA is looked up only for the defaulted relay. Naming a host, even localhost:8443,
    // leaves the CA empty unless --relay-ca is given.
    if (settings.relayCaFile.isEmpty()) settings.relayCaFile = localRelayCa();
  }
  if (!settings.relayCaFile.isEmpty()) settings.relayCaFile = QFileInfo(settings.relayCaFile).absoluteFilePath();
  applyPlaceServices(settings, parser);
  return settings;
}

QString effectiveDataFolder(const app::LaunchSettings& settings) {
  if (!settings.dataFolder.isEmpty()) return settings.dataFolder;
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

}  // namespace velaro::host
