#pragma once

#include <QtGlobal>
#include <cstddef>

// The sizes and time limits of blob transfers.
namespace velaro::app::blob_limits {

// Uploads: one PUT up to this size, parts above it.
inline constexpr qint64 kSinglePutBytes = 5'242'880;
// Parts sent at once: the next one is on its way while the relay stores one.
inline constexpr std::size_t kPartsInFlight = 2;
// A PUT may take 15 s plus one second for every 32 KiB.
inline constexpr qint64 kPutBaseMs = 15'000;
inline constexpr qint64 kPutFloorBytesPerSecond = 32'768;

// Downloads: the largest blob, the slack over the expected size, a transfer.
inline constexpr qint64 kMaxBlobCtBytes = 209'780'736;
inline constexpr qint64 kDownloadSlackBytes = 1'024;
inline constexpr qint64 kMaxTransferBytes = 1'073'741'824;
// A download waits this long for the answer's head, and at most this long
// between two pieces of its body; it has no limit in total.
inline constexpr qint64 kDownloadHeadMs = 15'000;
inline constexpr qint64 kDownloadSilenceMs = 30'000;

// Group payloads whose reference carries no size.
inline constexpr qint64 kGroupPayloadExpectedBytes = 16'777'216;

// The time limit of a PUT of this many bytes.
constexpr qint64 putTimeoutMs(qint64 bytes) { return kPutBaseMs + bytes * 1'000 / kPutFloorBytesPerSecond; }

}  // namespace velaro::app::blob_limits
