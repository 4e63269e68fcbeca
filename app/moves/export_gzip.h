#pragma once

#include <QByteArray>
#include <cstddef>
#include <string>

// The compression inside the export container: gzip at level 6 with the
// standard header, a 15-bit window and memory level 8.
namespace velaro::app {

// The largest document a container may unpack to, so that a small container
// cannot make the device allocate without end.
inline constexpr std::size_t kMaxExportDocumentBytes = 256u * 1024u * 1024u;

QByteArray gzipCompress(const std::string& text);
// std::runtime_error for bytes that are not one whole gzip stream or that
// unpack to more than `limit` bytes. Partial output is wiped.
std::string gzipDecompress(const QByteArray& compressed, std::size_t limit);

}  // namespace velaro::app
