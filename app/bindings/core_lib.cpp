/*
 * Brings the core up once per process and ties its end to the Qt application's. initFrom() loads
 * and checks the library, stores it, and only then makes the first call through it. Any failure in
 * load() leaves library_ empty, so the bindings still count as uninitialised.
 */
#include "bindings/core_lib.h"

#include <QCoreApplication>

#include "bindings/core_calls.h"
#include "bindings/core_exceptions.h"
#include "bindings/result_ports.h"
#include "wire/api/simple.h"

namespace velaro::app {
namespace {

CoreShutdownCallback shutdownCallback = nullptr;

// When the application shuts down: waiting calls fail, and the core drops the
// results of calls that are still running.
void onApplicationEnd() {
  // Waiting calls are failed before the core is told to shut down.
  ResultPorts::instance().failPending(QStringLiteral("the application ended"));
  shutdownCallback();
}

// Has static storage because the core is given its address.
const CoreEngineApi engineApi{wire::kEngineApiMajor, 0};

}  // namespace

CoreLib& CoreLib::instance() {
  static CoreLib lib;
  return lib;
}

const LoadedLibrary& CoreLib::core() const {
  if (!library_) {
    throw CoreStateError(
        QStringLiteral("the core bindings have not been initialised: await CoreLib::init() first"));
  }
  return *library_;
}

// The program's folder comes from QCoreApplication, which must exist by now.
QCoro::Task<void> CoreLib::init() { return initFrom(libraryBesideProgram()); }

QCoro::Task<void> CoreLib::initFrom(QString path) {
  CoreLib& lib = instance();
  if (lib.isInitialised()) {
    throw CoreStateError(QStringLiteral("the core bindings must not be initialised twice"));
  }
  // Must precede the call below, which fetches the library through core().
  lib.library_.emplace(load(path));
  co_await callAsync<wire::api::InitApp>({});
}

LoadedLibrary CoreLib::load(const QString& path) {
  LoadedLibrary library = LoadedLibrary::open(path);
  const std::int32_t hash = library.bind(wire::exports::content_hash)();
  // Compared before the core receives any pointer into the app.
  if (hash != wire::kContentHash) {
    throw CoreStateError(
        QStringLiteral("the content hash of the app's bindings is %1 but the core's is %2: the "
                       "generated code of the two sides is out of sync and must be rebuilt "
                       "together")
            .arg(wire::kContentHash)
            .arg(hash));
  }
  // Creates the port registry before the core can post to it.
  ResultPorts::instance();
  library.bind(wire::exports::store_post_function)(&ResultPorts::post);
  library.bind(wire::exports::init_engine_api)(&engineApi);
  // The null check keeps the post routine from being registered twice.
  if (shutdownCallback == nullptr) {
    shutdownCallback = library.bind(wire::exports::shutdown_callback)();
    qAddPostRoutine(onApplicationEnd);
  }
  return library;
}

}  // namespace velaro::app
