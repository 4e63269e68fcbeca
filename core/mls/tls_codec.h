#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes.h"
#include "base/secret_bytes.h"

// The TLS presentation language as MLS uses it: big-endian integers, vectors
// with a variable-length (1, 2 or 4 byte) minimal length header, optional<T>
// with a presence byte.
namespace velaro::mls {

inline constexpr std::size_t kMaxVectorLength = (std::size_t{1} << 30) - 1;

class TlsWriter {
 public:
  TlsWriter() = default;
  TlsWriter(const TlsWriter&) = delete;
  TlsWriter& operator=(const TlsWriter&) = delete;
  // The buffer may hold secrets: whatever it leaves behind is wiped.
  ~TlsWriter() { secure_wipe(out_); }

  void u8(std::uint8_t value);
  void u16(std::uint16_t value);
  void u32(std::uint32_t value);
  void u64(std::uint64_t value);
  void raw(ByteView bytes);
  void opaque(ByteView bytes);  // opaque<V>
  void boolean(bool value) { u8(value ? 1 : 0); }

  // A vector<V> whose elements `body` writes; the length header goes in front.
  template <class Body>
  void vector(Body&& body) {
    const std::size_t start = out_.size();
    body();
    close_vector(start);
  }

  std::size_t size() const { return out_.size(); }
  const Bytes& bytes() const { return out_; }
  Bytes take();

 private:
  void grow(std::size_t more);
  void close_vector(std::size_t start);

  Bytes out_;
};

class TlsReader {
 public:
  explicit TlsReader(ByteView data) : data_(data) {}

  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  std::uint64_t u64();
  bool boolean();
  std::size_t varint();
  ByteView raw(std::size_t size);
  ByteView opaque_view();
  Bytes opaque() { return to_bytes(opaque_view()); }
  SecretBytes secret() { return SecretBytes::copy_of(opaque_view()); }
  // The body of a vector<V> as a reader of its own.
  TlsReader vector() { return TlsReader(opaque_view()); }

  bool done() const { return offset_ == data_.size(); }
  // Fails when bytes are left over.
  void finish() const;
  std::size_t offset() const { return offset_; }
  // The bytes read between an earlier offset and now.
  ByteView since(std::size_t start) const { return data_.subspan(start, offset_ - start); }

 private:
  ByteView take(std::size_t size);

  ByteView data_;
  std::size_t offset_ = 0;
};

// Writes the varint length header alone (tests and callers that frame by hand).
Bytes encode_varint(std::size_t value);

template <class T>
Bytes tls_encode(const T& value) {
  TlsWriter writer;
  value.encode(writer);
  return writer.take();
}

// Decodes a whole byte string as one T; trailing bytes are an error.
template <class T>
T tls_decode(ByteView bytes) {
  TlsReader reader(bytes);
  T value = T::decode(reader);
  reader.finish();
  return value;
}

template <class T>
void write_list(TlsWriter& writer, const std::vector<T>& items) {
  writer.vector([&] {
    for (const T& item : items) item.encode(writer);
  });
}

template <class T>
std::vector<T> read_list(TlsReader& reader) {
  TlsReader body = reader.vector();
  std::vector<T> items;
  while (!body.done()) items.push_back(T::decode(body));
  return items;
}

void write_u16_list(TlsWriter& writer, const std::vector<std::uint16_t>& items);
std::vector<std::uint16_t> read_u16_list(TlsReader& reader);
void write_u32_list(TlsWriter& writer, const std::vector<std::uint32_t>& items);
std::vector<std::uint32_t> read_u32_list(TlsReader& reader);
void write_opaque_list(TlsWriter& writer, const std::vector<Bytes>& items);
std::vector<Bytes> read_opaque_list(TlsReader& reader);

template <class T>
void write_optional(TlsWriter& writer, const std::optional<T>& value) {
  writer.boolean(value.has_value());
  if (value) value->encode(writer);
}

template <class T>
std::optional<T> read_optional(TlsReader& reader) {
  if (!reader.boolean()) return std::nullopt;
  return T::decode(reader);
}

}  // namespace velaro::mls
