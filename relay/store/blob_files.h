#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "crypto/hash.h"

namespace velaro::relay {

// The bytes of blobs in one folder: a blob uploaded whole is the file named
// by its id, an uploaded part "<id>.<n>"; a finished multipart blob stays in
// its parts, served one after the other (joining them would write every byte
// once more). Every file appears whole: it is written to a temporary name,
// synced and renamed.
class BlobFiles {
 public:
  explicit BlobFiles(std::filesystem::path folder);

  std::filesystem::path blob_path(const std::string& id) const;

  void write_blob(const std::string& id, std::string_view bytes) const;
  void write_part(const std::string& id, std::int64_t number, std::string_view bytes) const;

  // The SHA-256 of the parts 1..count, in order.
  Bytes hash_parts(const std::string& id, std::int64_t count) const;
  // Adds the bytes of one part to a digest.
  void hash_part(const std::string& id, std::int64_t number, crypto::Sha256& digest) const;
  // The files whose bytes, in order, are the blob: its own file when there
  // is one (also a multipart blob joined by an earlier relay), else its
  // parts 1..parts.
  std::vector<std::filesystem::path> blob_files(const std::string& id, std::int64_t parts) const;

  // Removes the blob and its parts 1..parts; missing files are fine.
  void remove(const std::string& id, std::int64_t parts) const;

 private:
  std::filesystem::path part_path(const std::string& id, std::int64_t number) const;
  void write_whole(const std::filesystem::path& target, std::string_view bytes) const;

  std::filesystem::path folder_;
};

}  // namespace velaro::relay
