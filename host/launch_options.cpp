#include "launch_options.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velaro::host {
namespace {

const QString kDefaultRelayHost = QStringLiteral("localhost:8443");

QString localRelayCa() {
  const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME", QDir::home().filePath(QStringLiteral(".local/share")));
  const QString ca = QDir(dataHome).filePath(QStringLiteral("sorvani/relay/tls/ca.pem"));
  return QFileInfo::exists(ca) ? ca : QString();
}

}  // namespace

app::LaunchSettings parseLaunchOptions(const QStringList& arguments) {
  QCommandLineParser parser;
  const QCommandLineOption dataDir(QStringLiteral("data-dir"), QString(), QStringLiteral("DIR"));
  const QCommandLineOption relay(QStringLiteral("relay"), QString(), QStringLiteral("HOST"));
  const QCommandLineOption relayCa(QStringLiteral("relay-ca"), QString(), QStringLiteral("FILE"));
  const QCommandLineOption mapTiles(QStringLiteral("map-tiles"), QString(), QStringLiteral("URL-TEMPLATE"));
  const QCommandLineOption placeSearch(QStringLiteral("place-search"), QString(), QStringLiteral("URL"));
  const QCommandLineOption reverseGeocoder(QStringLiteral("reverse-geocoder"), QString(), QStringLiteral("URL"));
  const QCommandLineOption mobile(QStringLiteral("mobile"));
  parser.addOptions({dataDir, relay, relayCa, mapTiles, placeSearch, reverseGeocoder, mobile});
  // Unknown options and stray arguments are no reason not to start.
  parser.parse(arguments);

  app::LaunchSettings settings{.dataFolder = parser.value(dataDir),
                               .relayHost = parser.value(relay),
                               .relayCaFile = parser.value(relayCa),
                               .mapTiles = parser.value(mapTiles),
                               .placeSearch = parser.value(placeSearch),
                               .reverseGeocoder = parser.value(reverseGeocoder),
                               .mobile = parser.isSet(mobile)};
  if (!settings.dataFolder.isEmpty()) settings.dataFolder = QDir(settings.dataFolder).absolutePath();
  if (settings.relayHost.isEmpty()) {
    settings.relayHost = kDefaultRelayHost;
    if (settings.relayCaFile.isEmpty()) settings.relayCaFile = localRelayCa();
  }
  if (!settings.relayCaFile.isEmpty()) settings.relayCaFile = QFileInfo(settings.relayCaFile).absoluteFilePath();
  return settings;
}

QString effectiveDataFolder(const app::LaunchSettings& settings) {
  if (!settings.dataFolder.isEmpty()) return settings.dataFolder;
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

}  // namespace velaro::host
