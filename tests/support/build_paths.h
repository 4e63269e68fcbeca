#pragma once

// Where the build put what the tests run against. The paths live in one
// small generated object instead of in compile definitions, so no other test
// object names the folder it was built in and a clone elsewhere hits the
// shared compiler cache.
#include <QString>

namespace velaro::testing {

// The relay program.
const char* relayBinary();
// The host's data folder: the app module, its QML and the sounds.
QString hostDataDir();
// Where screen tests leave their pictures for a look by eye.
QString screensDir();
// The loopback map server of scripts/run.
QString mapServerScript();

}  // namespace velaro::testing
