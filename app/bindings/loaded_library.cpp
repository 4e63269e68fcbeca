/*
 * Opens the core library and resolves its entry points by name. lookup() serves bind() and
 * remembers each address, so dlsym runs once per name that was found; a missing name throws and is
 * tried again next time.
 */
#include "bindings/loaded_library.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstring>

#include "bindings/core_exceptions.h"
#include "bindings/stack_trace.h"

namespace velaro::app {
namespace {

// Entry points whose absence usually means a wrong file was loaded.
bool isFirstLookup(const char* name) {
  return std::strcmp(name, wire::exports::content_hash.name) == 0 ||
         std::strcmp(name, wire::exports::store_post_function.name) == 0;
}

}  // namespace

LoadedLibrary LoadedLibrary::open(const QString& path) {
  const QByteArray file = QFile::encodeName(path);
  // RTLD_NOW makes unresolved functions fail here and not in a later call.
  void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) throw CoreLibraryError(QString::fromLocal8Bit(dlerror()));
  return LoadedLibrary(handle, QStringLiteral("opened with dlopen from %1").arg(path));
}

void* LoadedLibrary::lookup(const char* name) const {
  if (auto found = bound_.find(name); found != bound_.end()) return found->second;
  // Clears any older error, so the text read below belongs to this dlsym.
  dlerror();
  void* address = dlsym(handle_, name);
  if (address == nullptr) {
    QString text = QString::fromLocal8Bit(dlerror());
    if (isFirstLookup(name)) {
      text += QStringLiteral("\nThe native core library may not have been loaded correctly (%1).%2")
                  .arg(description_, stackTrace());
    }
    throw CoreLibraryError(text);
  }
  // The key is a view, not a copy: name must live as long as this object.
  bound_.emplace(name, address);
  return address;
}

QString libraryBesideProgram() {
  return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("libvelaro_core.so"));
}

}  // namespace velaro::app
