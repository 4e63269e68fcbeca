#pragma once

#include <QString>
#include <string_view>
#include <unordered_map>

#include "wire/entry_points.h"

namespace velaro::app {

// The opened core library. It is never closed: the process keeps it to the
// end. Entry points are looked up by name the first time they are needed.
class LoadedLibrary {
 public:
  // Opens the library at an absolute path; fails with the loader's error.
  static LoadedLibrary open(const QString& path);

  template <class F>
  F bind(wire::Export<F> entry) const {
    return reinterpret_cast<F>(lookup(entry.name));
  }

  // How the library was opened, for failure texts.
  const QString& description() const { return description_; }

 private:
  LoadedLibrary(void* handle, QString description) : handle_(handle), description_(std::move(description)) {}
  void* lookup(const char* name) const;

  void* handle_;
  QString description_;
  mutable std::unordered_map<std::string_view, void*> bound_;
};

// libvelaro_core.so in the program's own folder.
QString libraryBesideProgram();

}  // namespace velaro::app
