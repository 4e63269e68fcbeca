#pragma once

#include <stdexcept>
#include <utility>

#include "base/bytes.h"
#include "protobuf/wire_format.h"

namespace velaro::protobuf {

// Why a decode failed. Only for diagnostics inside the core: callers turn it
// into their own error text.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FieldKey {
  std::uint32_t number;
  WireType type;
};

// Reads protocol-buffer wire values from one byte string; every read that
// runs past the end throws DecodeError.
class WireReader {
 public:
  explicit WireReader(ByteView data) : data_(data) {}

  bool at_end() const { return position_ == data_.size(); }

  std::uint64_t varint();
  FieldKey key();
  ByteView length_delimited();
  std::uint64_t fixed(std::size_t width);

  // Skips the value of a field this record does not define; a group is
  // skipped up to its own end-group key.
  void skip(FieldKey key, int depth);

 private:
  ByteView data_;
  std::size_t position_ = 0;
};

}  // namespace velaro::protobuf
