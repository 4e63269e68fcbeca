#pragma once

#include <QQmlEngine>
#include <QVariant>

#include "host_channels/host_channels.h"

Q_DECLARE_METATYPE(velaro::app::HostChannels*)

namespace velaro::app {

// How the host program hands its channels to the app module: before it loads
// the module, it stores them as a property of the QML engine; the module
// reads them from the engine its objects live in. Header-only, so that host
// and module share no code but this.
inline constexpr char kHostChannelsProperty[] = "sorvaniHostChannels";

inline void handOverHostChannels(QQmlEngine& engine, HostChannels& channels) {
  engine.setProperty(kHostChannelsProperty, QVariant::fromValue(&channels));
}

// The channels the host handed over, or nullptr (an engine of a test).
inline HostChannels* handedOverHostChannels(const QQmlEngine& engine) {
  return engine.property(kHostChannelsProperty).value<HostChannels*>();
}

}  // namespace velaro::app
