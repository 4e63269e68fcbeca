#pragma once

#include <QObject>
#include <functional>

namespace velaro::host {

// What a build of the host adds once its window shows the app module's root
// (a test build adds its tree reader; the product adds nothing).
using RootAddition = std::function<void(QObject& root)>;

// The whole SorvaniChat process: one copy per data folder (a second start
// with the same folder brings the first copy's window forward and exits 0),
// the main window, and the event loop until the app quits.
int runHostProgram(int argc, char** argv, const RootAddition& addition = {});

}  // namespace velaro::host
