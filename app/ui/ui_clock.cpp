/*
 * Keeps the clock's address as a number in a dynamic property of the engine. The engine does not
 * own the clock, which must therefore outlive every lookup through that engine.
 */
#include "ui/ui_clock.h"

#include <QQmlEngine>
#include <QVariant>

#include "runtime/clock.h"

namespace velaro::app {
namespace {

constexpr char kUiClockProperty[] = "velaroUiClock";

}  // namespace

void setUiClock(QQmlEngine& engine, Clock& clock) {
  engine.setProperty(kUiClockProperty, QVariant::fromValue(reinterpret_cast<quintptr>(&clock)));
}

Clock& uiClock(QQmlEngine* engine) {
  if (engine) {
    if (const auto address = engine->property(kUiClockProperty).value<quintptr>()) {
      return *reinterpret_cast<Clock*>(address);
    }
  }
  static SystemClock system;
  return system;
}

}  // namespace velaro::app
