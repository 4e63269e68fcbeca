/*
 * Decodes protocol-buffer wire data with a cursor that only moves forward over one view of bytes.
 * A caller reads a key, then reads the value with the method that fits its wire type or hands the
 * key to skip. Keys, lengths and skipped values all go through varint, so they share its end and
 * overflow checks. The position never passes the size of the data, and the remaining-length
 * subtractions rely on that. A DecodeError may leave the cursor in the middle of a value.
 */
#include "protobuf/wire_reader.h"

#include <limits>

namespace velaro::protobuf {

// Collects seven bits per byte, lowest group first, until a byte has its top bit clear. The bytes
// AC 02 give 0x2C + (2 << 7) = 44 + 256 = 300.
std::uint64_t WireReader::varint() {
  std::uint64_t value = 0;
  for (int i = 0; i < 10; ++i) {
    if (at_end()) throw DecodeError("varint runs past the end");
    const std::uint8_t byte = data_[position_++];
    // Nine bytes fill 63 bits, so the tenth may add only bit 63; a set continuation bit also makes
    // it greater than 1.
    if (i == 9 && byte > 1) throw DecodeError("varint overflows 64 bits");
    value |= static_cast<std::uint64_t>(byte & 0x7f) << (7 * i);
    if ((byte & 0x80) == 0) return value;
  }
  throw DecodeError("varint longer than 10 bytes");
}

FieldKey WireReader::key() {
  const std::uint64_t key = varint();
  // Together with the shift by three, this bounds the field number to 29 bits. A key of 18 splits
  // into type 2 and number 2.
  if (key > std::numeric_limits<std::uint32_t>::max()) throw DecodeError("key above 32 bits");
  const auto type = static_cast<std::uint8_t>(key & 7);
  if (type > 5) throw DecodeError("unknown wire type");
  const auto number = static_cast<std::uint32_t>(key >> 3);
  if (number == 0) throw DecodeError("field number 0");
  return {number, static_cast<WireType>(type)};
}

ByteView WireReader::length_delimited() {
  const std::uint64_t length = varint();
  // Compares with the bytes that remain, because position_ + length could wrap for a huge length
  // and pass the check. Once this holds, the casts to size_t lose nothing.
  if (length > data_.size() - position_) throw DecodeError("length runs past the end");
  const ByteView value = data_.subspan(position_, static_cast<std::size_t>(length));
  position_ += static_cast<std::size_t>(length);
  return value;
}

// Assembles the value little-endian, so 01 02 00 00 reads as 513. A width above 8 would shift by
// 64 bits or more, which is undefined.
std::uint64_t WireReader::fixed(std::size_t width) {
  if (width > data_.size() - position_) throw DecodeError("fixed-width value runs past the end");
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::uint64_t>(data_[position_++]) << (8 * i);
  return value;
}

void WireReader::skip(FieldKey field, int depth) {
  // Each group level costs one, and the check comes before any read, so hostile nesting cannot
  // exhaust the stack. With depth 1 an empty group still passes, but a field inside it throws.
  if (depth <= 0) throw DecodeError("nested too deeply");
  switch (field.type) {
    case WireType::Varint: varint(); return;
    case WireType::Fixed64: fixed(8); return;
    case WireType::Fixed32: fixed(4); return;
    case WireType::LengthDelimited: length_delimited(); return;
    case WireType::StartGroup:
      for (;;) {
        // A group that is never closed ends here, since key() throws at the end of the data.
        const FieldKey inner = key();
        if (inner.type == WireType::EndGroup) {
          if (inner.number != field.number) throw DecodeError("end-group key of another field");
          return;
        }
        // The recursive call consumes a nested group together with its end key, so an end key seen
        // by this loop belongs to this level.
        skip(inner, depth - 1);
      }
    case WireType::EndGroup: throw DecodeError("end-group key outside a group");
  }
  throw DecodeError("unknown wire type");
}

}  // namespace velaro::protobuf
