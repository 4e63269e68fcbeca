/*
 * Stores blob bytes as files in one folder. write_blob and write_part both go through write_whole,
 * which fills a uniquely named temporary file, syncs it and renames it over the target, so a
 * reader meets the old file or the complete new one. Nothing here records which parts exist:
 * callers supply the id and the part count.
 */
#include "store/blob_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <vector>

#include "crypto/hash.h"
#include "crypto/random.h"
#include "encoding/hex.h"

namespace velaro::relay {
namespace {

namespace fs = std::filesystem;

// A name of its own for each writer, so that two uploads of the same part
// never write into one file.
fs::path temporary_for(const fs::path& target) {
  std::string name = target.filename().string();
  name.push_back('.');
  name.append(hex_encode(crypto::random_bytes(8)));
  name.append(".tmp");
  // Stays in the target's folder because a rename cannot cross file systems.
  return target.parent_path() / name;
}

void sync_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  const int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) throw std::runtime_error("cannot sync " + path.string());
}

}  // namespace

BlobFiles::BlobFiles(fs::path folder) : folder_(std::move(folder)) { fs::create_directories(folder_); }

fs::path BlobFiles::blob_path(const std::string& id) const { return folder_ / id; }

fs::path BlobFiles::part_path(const std::string& id, std::int64_t number) const {
  return folder_ / (id + "." + std::to_string(number));
}

void BlobFiles::write_whole(const fs::path& target, std::string_view bytes) const {
  const fs::path temporary = temporary_for(target);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
  }
  // Comes after the block above has flushed and closed the stream, since fsync cannot see bytes
  // still in the stream's buffer.
  sync_file(temporary);
  fs::rename(temporary, target);
}

void BlobFiles::write_blob(const std::string& id, std::string_view bytes) const { write_whole(blob_path(id), bytes); }

void BlobFiles::write_part(const std::string& id, std::int64_t number, std::string_view bytes) const {
  write_whole(part_path(id, number), bytes);
}

Bytes BlobFiles::hash_parts(const std::string& id, std::int64_t count) const {
  crypto::Sha256 digest;
  for (std::int64_t n = 1; n <= count; ++n) hash_part(id, n, digest);
  return digest.finish();
}

void BlobFiles::hash_part(const std::string& id, std::int64_t number, crypto::Sha256& digest) const {
  std::ifstream in(part_path(id, number), std::ios::binary);
  if (!in) throw std::runtime_error("part " + std::to_string(number) + " is missing");
  std::vector<char> buffer(1 << 20);
  // At the end of the file read fails, but gcount still tells how much arrived, so a short last
  // chunk is hashed: 1.5 MiB goes in as 1 MiB and 0.5 MiB.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    digest.update(ByteView(reinterpret_cast<const std::uint8_t*>(buffer.data()), got));
  }
}

std::vector<fs::path> BlobFiles::blob_files(const std::string& id, std::int64_t parts) const {
  std::error_code ignored;
  // The whole file wins over parts. The part paths below are listed without a check that they
  // exist.
  if (fs::exists(blob_path(id), ignored)) return {blob_path(id)};
  std::vector<fs::path> out;
  for (std::int64_t n = 1; n <= parts; ++n) out.push_back(part_path(id, n));
  return out;
}

void BlobFiles::remove(const std::string& id, std::int64_t parts) const {
  std::error_code ignored;
  fs::remove(blob_path(id), ignored);
  // Runs for blobs stored whole too, so a caller need not know which form was used.
  for (std::int64_t n = 1; n <= parts; ++n) fs::remove(part_path(id, n), ignored);
}

}  // namespace velaro::relay
