#pragma once

#include <cstdint>
#include <string_view>

namespace velaro::mls {

class TlsReader;
class TlsWriter;

// Serialised states start with a four-byte magic and a format version. A
// release reads every version up to its own; fields are only ever added at
// the end of a structure under a new version.
//   1: the first format.
//   2: each epoch's state ends with its tree's node hashes and leaf notes
//      and a seal over the epoch's bytes.
inline constexpr std::uint16_t kStateFormatVersion = 2;
inline constexpr std::uint16_t kSealedEpochVersion = 2;
inline constexpr std::string_view kGroupStateMagic = "VMLG";
inline constexpr std::string_view kKeyPackageStoreMagic = "VMLK";

void write_state_header(TlsWriter& writer, std::string_view magic);
// Gives the version; Malformed MlsError for another magic or a newer version.
std::uint16_t read_state_header(TlsReader& reader, std::string_view magic);

}  // namespace velaro::mls
