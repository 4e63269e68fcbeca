#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

namespace velaro::testing {

// A runtime folder ($XDG_RUNTIME_DIR) of the test program's own for as long
// as it lives: the plaintext copies the app makes go there, and parallel
// programs never see or sweep each other's.
class OwnRuntimeFolder {
 public:
  OwnRuntimeFolder() { qputenv("XDG_RUNTIME_DIR", folder_.path().toUtf8()); }
  OwnRuntimeFolder(const OwnRuntimeFolder&) = delete;
  OwnRuntimeFolder& operator=(const OwnRuntimeFolder&) = delete;

 private:
  QTemporaryDir folder_;
};

}  // namespace velaro::testing
