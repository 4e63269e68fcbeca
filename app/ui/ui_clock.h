#pragma once

class QQmlEngine;

namespace velaro::app {

class Clock;

// The clock of the elements an engine's QML makes for themselves (holds):
// the UI host's, which installs it, else the system's.
void setUiClock(QQmlEngine& engine, Clock& clock);
Clock& uiClock(QQmlEngine* engine);

}  // namespace velaro::app
