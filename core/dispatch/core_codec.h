/*
 * Decodes texts and secrets from the wire by copying them out of the reader's view, so the values
 * outlive the argument buffer. Texts must also pass a UTF-8 check, and a failed one throws a
 * DecodeError that names the place and shows the offending bytes.
 */
#pragma once

#include <cstdio>
#include <string>

#include "base/secret_bytes.h"
#include "encoding/utf8.h"
#include "wire/codec.h"

// The core's coders of texts and secrets; everything else is in wire/codec.h.
namespace velaro::wire {

// UTF-8 text, checked when it is read.
template <>
struct Coder<std::string> : ByteStringCoder<std::string> {
  static std::string read(Reader& reader) {
    // Worked out before the read, because read_view moves the reader on.
    const std::size_t start = reader.position() + 4;
    auto view = read_view(reader);
    std::string text(view.begin(), view.end());
    if (auto bad = first_invalid_utf8(text)) throw invalid_utf8(text, *bad, start);
    return text;
  }

 private:
  static DecodeError invalid_utf8(const std::string& text, std::size_t offset, std::size_t start) {
    std::string shown;
    for (std::size_t i = offset; i < text.size() && i < offset + 4; ++i) {
      // Room for a space, two hex digits and the terminator. The cast through unsigned char keeps
      // a negative char from printing as FFFFFFxx. Bytes FF 41 at the end of a text show as "FF
      // 41".
      char hex[4];
      std::snprintf(hex, sizeof hex, "%s%02X", shown.empty() ? "" : " ",
                    static_cast<unsigned>(static_cast<unsigned char>(text[i])));
      shown += hex;
    }
    return DecodeError(DecodeError::Kind::invalid_utf8,
                       "invalid utf-8 sequence at byte " + std::to_string(offset) +
                           " of a text at position " + std::to_string(start) + ": " + shown);
  }
};

template <>
struct Coder<SecretBytes> : ByteStringCoder<SecretBytes> {
  static SecretBytes read(Reader& reader) { return SecretBytes::copy_of(read_view(reader)); }
};

}  // namespace velaro::wire
