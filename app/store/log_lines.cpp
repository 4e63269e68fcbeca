#include "store/log_lines.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "models/json_error.h"

namespace velaro::app {
namespace {

// The value of a base64 digit of either alphabet, or -1.
constexpr std::array<std::int8_t, 256> base64Digits = [] {
  std::array<std::int8_t, 256> digits{};
  digits.fill(-1);
  for (int i = 0; i < 26; ++i) {
    digits['A' + i] = static_cast<std::int8_t>(i);
    digits['a' + i] = static_cast<std::int8_t>(26 + i);
  }
  for (int i = 0; i < 10; ++i) digits['0' + i] = static_cast<std::int8_t>(52 + i);
  digits['+'] = digits['-'] = 62;
  digits['/'] = digits['_'] = 63;
  return digits;
}();

// A digit's bits already at their place in a group of four, for each place,
// and a bit of its own for a byte that is no digit: a group is four look-ups
// put together.
constexpr std::uint32_t kNoDigit = 1U << 31;
constexpr std::array<std::array<std::uint32_t, 256>, 4> base64Places = [] {
  std::array<std::array<std::uint32_t, 256>, 4> places{};
  for (int place = 0; place < 4; ++place) {
    for (int byte = 0; byte < 256; ++byte) {
      const int digit = base64Digits[static_cast<std::size_t>(byte)];
      places[place][byte] = digit < 0 ? kNoDigit : static_cast<std::uint32_t>(digit) << (18 - 6 * place);
    }
  }
  return places;
}();

// The three bytes of four base64 digits, of which the last ones may be
// padding (zero digits); false when a byte is no digit.
bool decodeGroup(const std::uint8_t* in, int digits, char* out) {
  std::uint32_t group = base64Places[0][in[0]] | base64Places[1][in[1]];
  if (digits > 2) group |= base64Places[2][in[2]];
  if (digits > 3) group |= base64Places[3][in[3]];
  if ((group & kNoDigit) != 0) return false;
  out[0] = static_cast<char>(group >> 16);
  out[1] = static_cast<char>(group >> 8);
  out[2] = static_cast<char>(group);
  return true;
}

// Base64 of either alphabet with its padding, as a line holds it, decoded
// into the buffer, which every line of a read reuses; false for anything
// else. Four digits at a time, as reading a log decodes every line.
bool decodeLine(QByteArrayView text, QByteArray& bytes) {
  if (text.isEmpty() || text.size() % 4 != 0) return false;
  const qsizetype padding = text.endsWith("==") ? 2 : text.endsWith('=') ? 1 : 0;
  bytes.resize(text.size() / 4 * 3);
  const auto* in = reinterpret_cast<const std::uint8_t*>(text.data());
  char* out = bytes.data();
  const qsizetype last = text.size() - 4;
  for (qsizetype i = 0; i < last; i += 4, out += 3) {
    if (!decodeGroup(in + i, 4, out)) return false;
  }
  // Padding stands for zero digits, in the last group only.
  if (!decodeGroup(in + last, 4 - static_cast<int>(padding), out)) return false;
  bytes.chop(padding);
  return true;
}

// The digits of base64url, two for each 12 bits: three bytes are two look-ups.
constexpr auto digitPairs = [] {
  constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::array<std::array<char, 2>, 4096> pairs{};
  for (std::size_t bits = 0; bits < pairs.size(); ++bits) pairs[bits] = {digits[bits >> 6], digits[bits & 63]};
  return pairs;
}();

#if defined(__x86_64__) && defined(__GNUC__)
// Twelve bytes a step into sixteen digits with SSSE3, as Wojciech Muła
// describes: each three bytes spread over a 32-bit lane, their four 6-bit
// values moved to a byte each, and each value's offset to its digit found by
// a shuffle of a table by the value's range. Reads sixteen bytes for twelve.
[[gnu::target("ssse3")]] qsizetype encodeTwelves(const std::uint8_t* in, qsizetype size, char* out) {
  const __m128i spread = _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  const __m128i offsets = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                        '0' - 52, '0' - 52, '0' - 52, '0' - 52, '-' - 62, '_' - 63, 'A', 0, 0);
  qsizetype done = 0;
  for (; done + 16 <= size; done += 12, out += 16) {
    const __m128i bytes = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done)), spread);
    // The first and third value of each lane down to their bytes, the second
    // and fourth up to theirs.
    const __m128i high = _mm_mulhi_epu16(_mm_and_si128(bytes, _mm_set1_epi32(0x0fc0fc00)), _mm_set1_epi32(0x04000040));
    const __m128i low = _mm_mullo_epi16(_mm_and_si128(bytes, _mm_set1_epi32(0x003f03f0)), _mm_set1_epi32(0x01000010));
    const __m128i values = _mm_or_si128(high, low);
    // 0 for 26..51 ('a'), 1..10 for the numbers, 11 and 12 for the last two,
    // 13 for 0..25 ('A').
    __m128i range = _mm_subs_epu8(values, _mm_set1_epi8(51));
    range = _mm_or_si128(range, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), values), _mm_set1_epi8(13)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi8(values, _mm_shuffle_epi8(offsets, range)));
  }
  return done;
}

// The same with AVX2, twenty-four bytes a step: each half of the register
// takes twelve, as encodeTwelves does. Reads thirty-two bytes for twenty-four.
[[gnu::target("avx2")]] qsizetype encodeTwentyFours(const std::uint8_t* in, qsizetype size, char* out) {
  const __m256i spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10, 1, 0, 2, 1, 4, 3,
                                          5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  const __m256i offsets = _mm256_setr_epi8(
      'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
      '0' - 52, '-' - 62, '_' - 63, 'A', 0, 0, 'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
      '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '-' - 62, '_' - 63, 'A', 0, 0);
  qsizetype done = 0;
  for (; done + 32 <= size; done += 24, out += 32) {
    const __m256i loaded = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done + 12)), 1);
    const __m256i bytes = _mm256_shuffle_epi8(loaded, spread);
    const __m256i high = _mm256_mulhi_epu16(_mm256_and_si256(bytes, _mm256_set1_epi32(0x0fc0fc00)),
                                            _mm256_set1_epi32(0x04000040));
    const __m256i low = _mm256_mullo_epi16(_mm256_and_si256(bytes, _mm256_set1_epi32(0x003f03f0)),
                                           _mm256_set1_epi32(0x01000010));
    const __m256i values = _mm256_or_si256(high, low);
    __m256i range = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
    range = _mm256_or_si256(
        range, _mm256_and_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(26), values), _mm256_set1_epi8(13)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, range)));
  }
  return done;
}

bool hasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

bool hasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

QString logLabel(const QString& account, const QString& conversation) {
  return "msg\n" + account + "\n" + conversation;
}

void appendEncodedLine(QByteArray& lines, const QByteArray& sealed) {
  const qsizetype start = lines.size();
  const qsizetype length = (sealed.size() + 2) / 3 * 4 + 1;
  if (lines.capacity() - start < length) lines.reserve(std::max(start + length, 2 * lines.capacity()));
  lines.resize(start + length);
  const qsizetype whole = sealed.size() / 3 * 3;
  const auto* in = reinterpret_cast<const std::uint8_t*>(sealed.constData());
  char* out = lines.data() + start;
  qsizetype i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  if (hasAvx2()) {
    i = encodeTwentyFours(in, sealed.size(), out);
    out += i / 3 * 4;
  }
  if (hasSsse3()) {
    const qsizetype twelves = encodeTwelves(in + i, sealed.size() - i, out);
    i += twelves;
    out += twelves / 3 * 4;
  }
#endif
  // Two groups a step, read as one word while eight bytes are left.
  for (; i + 8 <= sealed.size(); i += 6) {
    const auto word = qFromBigEndian<std::uint64_t>(in + i);
    std::memcpy(out, digitPairs[word >> 52].data(), 2);
    std::memcpy(out + 2, digitPairs[word >> 40 & 0xfff].data(), 2);
    std::memcpy(out + 4, digitPairs[word >> 28 & 0xfff].data(), 2);
    std::memcpy(out + 6, digitPairs[word >> 16 & 0xfff].data(), 2);
    out += 8;
  }
  for (; i < whole; i += 3) {
    const std::uint32_t group = std::uint32_t{in[i]} << 16 | std::uint32_t{in[i + 1]} << 8 | in[i + 2];
    std::memcpy(out, digitPairs[group >> 12].data(), 2);
    std::memcpy(out + 2, digitPairs[group & 0xfff].data(), 2);
    out += 4;
  }
  if (const qsizetype rest = sealed.size() - whole; rest > 0) {
    const std::uint32_t group =
        std::uint32_t{in[whole]} << 16 | (rest == 2 ? std::uint32_t{in[whole + 1]} << 8 : 0);
    std::memcpy(out, digitPairs[group >> 12].data(), 2);
    out[2] = rest == 2 ? digitPairs[group & 0xfff][0] : '=';
    out[3] = '=';
    out += 4;
  }
  *out = '\n';
}

bool looksLikeRecord(QByteArrayView plaintext) {
  const QByteArrayView trimmed = plaintext.trimmed();
  return trimmed.startsWith('{') && trimmed.endsWith('}');
}

OpenedLines openLines(QByteArrayView text, const CoreLocalCipher& cipher, const SecretBytes& key, const QString& label,
                      const std::function<void(qsizetype at, const QByteArray& record)>& take) {
  OpenedLines opened;
  QByteArray sealed;
  for (qsizetype start = 0; start < text.size();) {
    qsizetype end = text.indexOf('\n', start);
    const bool ended = end >= 0;
    if (!ended) end = text.size();
    const qsizetype at = start;
    const QByteArrayView piece = text.sliced(start, end - start).trimmed();
    start = end + 1;
    if (piece.isEmpty()) continue;
    if (ended) ++opened.complete;
    try {
      if (!decodeLine(piece, sealed)) throw models::JsonError(models::JsonError::Kind::format, "not base64");
      take(at, cipher.open(key, label, sealed));
    } catch (const std::exception&) {
      ++opened.bad;
      opened.lastError = std::current_exception();
    }
  }
  return opened;
}

}  // namespace velaro::app
