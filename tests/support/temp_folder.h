#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace velaro::testing {

// A fresh folder below the system's temporary folder, removed with everything
// in it when the test ends.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of an entry of the folder, as text.
  std::string file(std::string_view name) const { return (path_ / name).string(); }
  // The names of the folder's entries.
  std::set<std::string> entries() const;

 private:
  std::filesystem::path path_;
};

Bytes read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, ByteView content);

}  // namespace velaro::testing
