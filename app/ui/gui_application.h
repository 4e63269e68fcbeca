#pragma once

// The GUI application, or null in a process that runs a plain core
// application (the tests of models and of the state). qGuiApp is a bare
// cast, never null while any application exists, so it cannot tell.
#include <QCoreApplication>
#include <QGuiApplication>

namespace velaro::app {

inline QGuiApplication* guiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

}  // namespace velaro::app
