/*
 * Writes and checks the start of a saved state: the magic, then a two-byte version that the caller
 * passes on to the decoders.
 */
#include "mls/state_format.h"

#include <string>

#include "mls/mls_error.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

void write_state_header(TlsWriter& writer, std::string_view magic) {
  writer.raw(as_bytes(magic));
  writer.u16(kStateFormatVersion);
}

std::uint16_t read_state_header(TlsReader& reader, std::string_view magic) {
  if (as_text(reader.raw(magic.size())) != magic) fail_malformed("not an MLS state of this kind");
  const std::uint16_t version = reader.u16();
  // With a current version of 2, versions 1 and 2 pass while 0 and 3 fail.
  if (version == 0 || version > kStateFormatVersion)
    fail_malformed("MLS state format version " + std::to_string(version) + " is not readable");
  return version;
}

}  // namespace velaro::mls
