/*
 * Writes and reads the binary encoding of MLS structures: big-endian integers, and byte strings
 * and lists behind a variable-length size. The writer appends to one buffer that take() hands
 * over. The reader moves an offset through its input, and the reads here go through its take(),
 * which checks the bounds. Lists carry no item count, so they are read until their body is used
 * up.
 */
#include "mls/tls_codec.h"

#include <algorithm>
#include <cstring>

#include "mls/mls_error.h"

namespace velaro::mls {

namespace {

std::size_t varint_size(std::size_t value) {
  // Two bits of the first byte give the header's size, which leaves 6, 14 or 30 bits for the
  // value: 63 fits one byte, 64 needs two and 16384 four.
  if (value < 0x40) return 1;
  if (value < 0x4000) return 2;
  if (value <= kMaxVectorLength) return 4;
  fail_malformed("vector longer than 2^30 - 1 bytes");
}

// Writes the header into `out`, which has room for varint_size(value) bytes.
void put_varint(std::uint8_t* out, std::size_t value) {
  switch (varint_size(value)) {
    case 1:
      out[0] = static_cast<std::uint8_t>(value);
      break;
    case 2:
      // 300 is 0x012c and becomes 0x41 0x2c.
      out[0] = static_cast<std::uint8_t>(0x40 | (value >> 8));
      out[1] = static_cast<std::uint8_t>(value);
      break;
    default:
      out[0] = static_cast<std::uint8_t>(0x80 | (value >> 24));
      out[1] = static_cast<std::uint8_t>(value >> 16);
      out[2] = static_cast<std::uint8_t>(value >> 8);
      out[3] = static_cast<std::uint8_t>(value);
      break;
  }
}

}  // namespace

// Growth goes through here so that an outgrown buffer is wiped, not just freed.
void TlsWriter::grow(std::size_t more) {
  const std::size_t needed = out_.size() + more;
  // Writers must ask for the full count before appending, or the vector would reallocate by itself
  // and skip the wipe.
  if (needed <= out_.capacity()) return;
  Bytes bigger;
  bigger.reserve(std::max<std::size_t>({needed, out_.capacity() * 2, 64}));
  bigger.assign(out_.begin(), out_.end());
  // Wiped before the swap, after which the old buffer belongs to the local and is freed on return.
  secure_wipe(out_);
  out_.swap(bigger);
}

void TlsWriter::u8(std::uint8_t value) {
  grow(1);
  out_.push_back(value);
}

void TlsWriter::u16(std::uint16_t value) {
  grow(2);
  out_.push_back(static_cast<std::uint8_t>(value >> 8));
  out_.push_back(static_cast<std::uint8_t>(value));
}

void TlsWriter::u32(std::uint32_t value) {
  grow(4);
  for (int shift = 24; shift >= 0; shift -= 8) out_.push_back(static_cast<std::uint8_t>(value >> shift));
}

void TlsWriter::u64(std::uint64_t value) {
  grow(8);
  for (int shift = 56; shift >= 0; shift -= 8) out_.push_back(static_cast<std::uint8_t>(value >> shift));
}

void TlsWriter::raw(ByteView bytes) {
  grow(bytes.size());
  out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void TlsWriter::opaque(ByteView bytes) {
  // Measured first, so that an overlong string fails before the buffer is touched.
  const std::size_t header = varint_size(bytes.size());
  grow(header + bytes.size());
  const std::size_t at = out_.size();
  out_.resize(at + header);
  put_varint(out_.data() + at, bytes.size());
  out_.insert(out_.end(), bytes.begin(), bytes.end());
}

// The body is already written from `start` on, and only now is its length, and so the header's
// size, known. The body moves up to make room, with memmove because the ranges overlap. A 100-byte
// body moves by two, and 0x40 0x64 goes in front.
void TlsWriter::close_vector(std::size_t start) {
  const std::size_t length = out_.size() - start;
  const std::size_t header = varint_size(length);
  grow(header);
  out_.resize(out_.size() + header);
  std::memmove(out_.data() + start + header, out_.data() + start, length);
  put_varint(out_.data() + start, length);
}

Bytes TlsWriter::take() {
  Bytes result;
  // The swap passes the buffer on without a copy and leaves the writer empty.
  result.swap(out_);
  return result;
}

ByteView TlsReader::take(std::size_t size) {
  // Compared with what is left, because offset_ + size could overflow for a huge size.
  if (size > data_.size() - offset_) fail_malformed("truncated data");
  ByteView out = data_.subspan(offset_, size);
  offset_ += size;
  return out;
}

std::uint8_t TlsReader::u8() { return take(1)[0]; }

std::uint16_t TlsReader::u16() {
  ByteView b = take(2);
  return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

std::uint32_t TlsReader::u32() {
  ByteView b = take(4);
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
         std::uint32_t{b[3]};
}

std::uint64_t TlsReader::u64() {
  ByteView b = take(8);
  std::uint64_t value = 0;
  for (std::uint8_t byte : b) value = (value << 8) | byte;
  return value;
}

bool TlsReader::boolean() {
  const std::uint8_t value = u8();
  // Other values are refused so that each boolean has a single encoding.
  if (value > 1) fail_malformed("presence byte is neither 0 nor 1");
  return value == 1;
}

std::size_t TlsReader::varint() {
  const std::uint8_t first = u8();
  const int prefix = first >> 6;
  if (prefix == 3) fail_malformed("invalid variable-length integer prefix");
  // Prefixes 0, 1 and 2 mean 1, 2 and 4 bytes in all, the first included.
  const std::size_t length = std::size_t{1} << prefix;
  std::size_t value = first & 0x3f;
  for (std::uint8_t byte : take(length - 1)) value = (value << 8) | byte;
  // The bound is the smallest value that needs this length: 64 for two bytes, 16384 for four. So
  // 0x40 0x05, a two-byte 5, is refused, and a size that was read encodes to the same bytes again.
  if (prefix >= 1 && value < (std::size_t{1} << (8 * (length / 2) - 2)))
    fail_malformed("variable-length integer not minimally encoded");
  return value;
}

ByteView TlsReader::raw(std::size_t size) { return take(size); }

// The view points into the reader's input and must not outlive it.
ByteView TlsReader::opaque_view() { return take(varint()); }

void TlsReader::finish() const {
  if (!done()) fail_malformed("trailing bytes after the structure");
}

Bytes encode_varint(std::size_t value) {
  Bytes out(varint_size(value));
  put_varint(out.data(), value);
  return out;
}

void write_u16_list(TlsWriter& writer, const std::vector<std::uint16_t>& items) {
  writer.vector([&] {
    for (std::uint16_t item : items) writer.u16(item);
  });
}

std::vector<std::uint16_t> read_u16_list(TlsReader& reader) {
  // A body of odd length fails as truncated at its last item.
  TlsReader body = reader.vector();
  std::vector<std::uint16_t> items;
  while (!body.done()) items.push_back(body.u16());
  return items;
}

void write_u32_list(TlsWriter& writer, const std::vector<std::uint32_t>& items) {
  writer.vector([&] {
    for (std::uint32_t item : items) writer.u32(item);
  });
}

std::vector<std::uint32_t> read_u32_list(TlsReader& reader) {
  TlsReader body = reader.vector();
  std::vector<std::uint32_t> items;
  while (!body.done()) items.push_back(body.u32());
  return items;
}

void write_opaque_list(TlsWriter& writer, const std::vector<Bytes>& items) {
  writer.vector([&] {
    for (const Bytes& item : items) writer.opaque(item);
  });
}

std::vector<Bytes> read_opaque_list(TlsReader& reader) {
  TlsReader body = reader.vector();
  // An empty item still takes its header byte, so every round moves the reader on.
  std::vector<Bytes> items;
  while (!body.done()) items.push_back(body.opaque());
  return items;
}

}  // namespace velaro::mls
