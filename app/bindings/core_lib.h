#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <optional>

#include "bindings/loaded_library.h"

namespace velaro::app {

// The app's single entry to the native core. The start-up routine awaits
// init() before anything else; every app function reaches the core through
// the library that init() leaves behind.
class CoreLib {
 public:
  static CoreLib& instance();

  // Loads libvelaro_core.so from the program's folder, checks that it was
  // built from the same API table, hands it the post function and runs its
  // start-up function (init_app). Fails on a second call.
  static QCoro::Task<void> init();
  // The same with the library at another absolute path.
  static QCoro::Task<void> initFrom(QString path);

  bool isInitialised() const { return library_.has_value(); }

  // The initialised core; a state error before init().
  const LoadedLibrary& core() const;

 private:
  CoreLib() = default;
  static LoadedLibrary load(const QString& path);

  std::optional<LoadedLibrary> library_;
};

}  // namespace velaro::app
