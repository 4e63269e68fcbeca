/*
 * Compresses the export's text into one gzip stream and unpacks it again under a size limit.
 * Compression reserves the worst-case size up front and needs a single call, while unpacking grows
 * its output in steps because the final size is not known. Buffers given up on the way hold
 * recoverable content, so they are wiped first.
 */
#include "moves/export_gzip.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace velaro::app {
namespace {

constexpr int kLevel = 6;
constexpr int kGzipWindowBits = 15 + 16;  // 16: the gzip header and trailer
constexpr int kMemoryLevel = 8;
constexpr std::size_t kChunk = 64 * 1024;

void wipe(std::string& text) {
  if (!text.empty()) explicit_bzero(text.data(), text.size());
}

}  // namespace

QByteArray gzipCompress(const std::string& text) {
  z_stream stream{};
  if (deflateInit2(&stream, kLevel, Z_DEFLATED, kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("gzip: cannot start compression");
  }
  // deflateBound is the largest size the result can have, which lets one deflate call with
  // Z_FINISH reach the end of the stream.
  QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(text.size()))), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  const auto written = static_cast<qsizetype>(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) {
    explicit_bzero(out.data(), static_cast<std::size_t>(out.size()));
    throw std::runtime_error("gzip: compression did not finish");
  }
  out.truncate(written);
  return out;
}

std::string gzipDecompress(const QByteArray& compressed, std::size_t limit) {
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindowBits) != Z_OK)
    throw std::runtime_error("gzip: cannot start decompression");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::string out;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    const std::size_t used = out.size();
    if (used >= limit) break;
    // Doubles the buffer from 64 KiB on, capped by the limit: a limit of 100 KiB gives steps of 64
    // and 36 KiB.
    const std::size_t grow = std::min(std::max(kChunk, used), limit - used);
    // Grown by hand, so no reallocation leaves an unwiped copy behind.
    std::string bigger(used + grow, '\0');
    std::memcpy(bigger.data(), out.data(), used);
    wipe(out);
    out = std::move(bigger);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    stream.avail_out = static_cast<uInt>(grow);
    result = inflate(&stream, Z_NO_FLUSH);
    out.resize(used + (grow - stream.avail_out));
    if (result != Z_OK && result != Z_STREAM_END) break;
    // The input is used up with room to spare, so the stream is cut short. With no room left
    // inflate may still hold output, and the loop goes on.
    if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) break;
  }
  // Bytes after the end of the stream are refused too, a second gzip member included.
  const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  if (!whole) {
    wipe(out);
    // wipe keeps the length, so size() can still choose the message.
    throw std::runtime_error(out.size() >= limit ? "gzip: the document is too large" : "gzip: damaged data");
  }
  return out;
}

}  // namespace velaro::app
