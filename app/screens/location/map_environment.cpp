/*
 * Keeps one MapEnvironment per QML engine in a dynamic property of the engine, and makes a default
 * one on first use.
 */
#include "screens/location/map_environment.h"

#include <QQmlEngine>

namespace velaro::app {
namespace {

constexpr char kMapEnvironmentProperty[] = "sorvaniMapEnvironment";

}  // namespace

MapEnvironment& MapEnvironment::of(QQmlEngine& engine) {
  auto* environment = engine.property(kMapEnvironmentProperty).value<MapEnvironment*>();
  if (!environment) {
    auto clock = std::make_unique<SystemClock>();
    environment = new MapEnvironment(*clock, nullptr, &engine);
    // The environment already refers to this clock. Moving the unique_ptr changes only the owner,
    // not the clock's address, so that reference stays valid.
    environment->ownClock_ = std::move(clock);
    install(engine, *environment);
  }
  return *environment;
}

void MapEnvironment::install(QQmlEngine& engine, MapEnvironment& environment) {
  engine.setProperty(kMapEnvironmentProperty, QVariant::fromValue(&environment));
}

}  // namespace velaro::app

#include "moc_map_environment.cpp"
