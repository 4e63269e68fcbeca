#pragma once

#include <QQmlEngine>
#include <QVariant>
#include <optional>

#include "host_channels/host_channels.h"

Q_DECLARE_METATYPE(velaro::app::HostChannels*)

namespace velaro::app {

// How the host program hands its channels and its launch settings to the app
// module: before it loads the module, it stores them as properties of the
// QML engine; the module reads them from the engine its objects live in.
// Header-only, so that host and module share no code but this.
inline constexpr char kHostChannelsProperty[] = "sorvaniHostChannels";
inline constexpr char kLaunchSettingsProperty[] = "sorvaniLaunchSettings";

inline void handOverHostChannels(QQmlEngine& engine, HostChannels& channels) {
  engine.setProperty(kHostChannelsProperty, QVariant::fromValue(&channels));
}

// The channels the host handed over, or nullptr (an engine of a test).
inline HostChannels* handedOverHostChannels(const QQmlEngine& engine) {
  return engine.property(kHostChannelsProperty).value<HostChannels*>();
}

// Where the app keeps its data and which relay it talks to. An empty data
// folder means the platform's; an empty CA file means the system's trust.
struct LaunchSettings {
  QString dataFolder;
  QString relayHost;
  QString relayCaFile;
  // The map tile URL template, the place services' origins and the web
  // map's origins (the page of a marked point, the search of a place's text
  // form); empty: none.
  QString mapTiles;
  QString placeSearch;
  QString reverseGeocoder;
  QString webMapPage;
  QString webMapSearch;
  // The phone-sized presentation instead of the desktop's.
  bool mobile = false;
};

inline void handOverLaunchSettings(QQmlEngine& engine, const LaunchSettings& settings) {
  engine.setProperty(kLaunchSettingsProperty,
                     QVariantMap{{QStringLiteral("dataFolder"), settings.dataFolder},
                                 {QStringLiteral("relayHost"), settings.relayHost},
                                 {QStringLiteral("relayCaFile"), settings.relayCaFile},
                                 {QStringLiteral("mapTiles"), settings.mapTiles},
                                 {QStringLiteral("placeSearch"), settings.placeSearch},
                                 {QStringLiteral("reverseGeocoder"), settings.reverseGeocoder},
                                 {QStringLiteral("webMapPage"), settings.webMapPage},
                                 {QStringLiteral("webMapSearch"), settings.webMapSearch},
                                 {QStringLiteral("mobile"), settings.mobile}});
}

// The settings the host handed over; none in an engine of a test.
inline std::optional<LaunchSettings> handedOverLaunchSettings(const QQmlEngine& engine) {
  const QVariant value = engine.property(kLaunchSettingsProperty);
  if (!value.isValid()) return std::nullopt;
  const QVariantMap map = value.toMap();
  return LaunchSettings{.dataFolder = map.value(QStringLiteral("dataFolder")).toString(),
                        .relayHost = map.value(QStringLiteral("relayHost")).toString(),
                        .relayCaFile = map.value(QStringLiteral("relayCaFile")).toString(),
                        .mapTiles = map.value(QStringLiteral("mapTiles")).toString(),
                        .placeSearch = map.value(QStringLiteral("placeSearch")).toString(),
                        .reverseGeocoder = map.value(QStringLiteral("reverseGeocoder")).toString(),
                        .webMapPage = map.value(QStringLiteral("webMapPage")).toString(),
                        .webMapSearch = map.value(QStringLiteral("webMapSearch")).toString(),
                        .mobile = map.value(QStringLiteral("mobile")).toBool()};
}

}  // namespace velaro::app
