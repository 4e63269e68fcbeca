#include "models/json_writer.h"

#include <QString>
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velaro::app::models {
namespace {

using Json = nlohmann::ordered_json;

// Bytes that a text keeps as they are: printable ASCII but '"' and '\'.
constexpr std::array<bool, 256> plainBytes = [] {
  std::array<bool, 256> plain{};
  for (int byte = 0x20; byte < 0x80; ++byte) plain[byte] = true;
  plain['"'] = plain['\\'] = false;
  return plain;
}();

// Whether all eight bytes of the word are plain, tested at once: none has
// its top bit set, is below 0x20 or equals '"' or '\'.
bool eightPlain(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t tops = ones * 0x80;
  const auto anyZero = [](std::uint64_t value) { return (value - ones) & ~value & tops; };
  const std::uint64_t anyBelowSpace = (word - ones * 0x20) & ~word & tops;
  return ((word & tops) | anyBelowSpace | anyZero(word ^ (ones * '"')) | anyZero(word ^ (ones * '\\'))) == 0;
}

// The low bytes of eight UTF-16 units, in order, when every unit is below
// 0x80; otherwise a word with a top bit set, which eightPlain refuses.
std::uint64_t eightAsciiUnits(const char16_t* in) {
  if constexpr (std::endian::native != std::endian::little) return ~std::uint64_t{0};
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  std::memcpy(&low, in, 8);
  std::memcpy(&high, in + 4, 8);
  if (((low | high) & 0xff80ff80ff80ff80) != 0) return ~std::uint64_t{0};
  // Each half's units a byte apart, then two bytes apart, then packed.
  const auto pack = [](std::uint64_t units) {
    units = (units | units >> 8) & 0x0000ffff0000ffff;
    return (units | units >> 16) & 0xffffffff;
  };
  return pack(low) | pack(high) << 32;
}

#if defined(__SSE2__)
// The places among sixteen bytes that a text cannot keep as they are, one
// bit each: below 0x20 or from 0x80 (both below 0x20 when signed), '"', '\'.
unsigned notPlain(__m128i bytes) {
  const __m128i special =
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)), special)));
}

__m128i sixteenBytes(const char* in) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)); }

// Sixteen UTF-16 units packed to their low bytes: a unit from 0x100 packs to
// 0xFF and one from 0x8000 to 0, both refused as not plain.
__m128i sixteenBytes(const char16_t* in) {
  return _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8)));
}

// Stores the sixteen at `in` as bytes and answers how many of them, from the
// `skip`th, are plain.
template <class Unit>
std::size_t plainOfSixteen(const Unit* in, char* out, int skip) {
  const __m128i bytes = sixteenBytes(in);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
  return static_cast<std::size_t>(std::countr_zero((notPlain(bytes) | 0x10000U) >> skip));
}

// Copies the plain run that starts at `in`, sixteen at a time, and answers
// where it ends. Fewer than sixteen at the end go as the sixteen that end
// the text when the run reaches back that far: the bytes stored again are
// the same. Stores sixteen bytes at a time, so `out` needs the text's room.
template <class Unit>
const Unit* copyPlainRun(const Unit* in, const Unit* end, char*& out) {
  const Unit* const start = in;
  for (; end - in >= 16; in += 16, out += 16) {
    if (const std::size_t plain = plainOfSixteen(in, out, 0); plain < 16) {
      out += plain;
      return in + plain;
    }
  }
  const auto back = static_cast<int>(16 - (end - in));
  if (in != end && in - start >= back) {
    const std::size_t plain = plainOfSixteen(in - back, out - back, back);
    out += plain;
    in += plain;
  }
  return in;
}
#endif

std::uint8_t byteAt(std::string_view text, std::size_t index) {
  return static_cast<std::uint8_t>(text[index]);
}

// In dump's words, so that its callers' handling and messages stay the same.
std::string upperHex(std::uint8_t byte) {
  static constexpr char digits[] = "0123456789ABCDEF";
  return {digits[byte >> 4], digits[byte & 15]};
}

[[noreturn]] void invalidByte(std::size_t index, std::uint8_t byte) {
  throw Json::type_error::create(
      316, "invalid UTF-8 byte at index " + std::to_string(index) + ": 0x" + upperHex(byte), nullptr);
}

[[noreturn]] void incompleteText(std::uint8_t last) {
  throw Json::type_error::create(316, "incomplete UTF-8 string; last byte: 0x" + upperHex(last), nullptr);
}

// The length of the UTF-8 sequence whose lead byte (0x80 or above) is at the
// index. Overlong forms, surrogates and code points above U+10FFFF are
// refused at the first byte that rules them out, as dump refuses them.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
  const std::uint8_t lead = byteAt(text, at);
  std::size_t length = 0;
  // The range of the byte after the lead; every later one is 80..BF.
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    invalidByte(at, lead);
  }
  for (std::size_t i = at + 1; i < at + length; ++i) {
    if (i == text.size()) incompleteText(byteAt(text, i - 1));
    const std::uint8_t next = byteAt(text, i);
    if (next < low || next > high) invalidByte(i, next);
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

// The eight decimal digits of a number below 10^8, leading zeros kept, in
// the order they are written (little-endian): the number split into two
// halves of four digits, those into pairs, the pairs into digits, each step
// in all lanes of the word at once by multiplying with a reciprocal.
std::uint64_t eightDigits(std::uint32_t number) {
  const std::uint64_t halves = (number / 10'000) | (std::uint64_t{number % 10'000} << 32);
  const std::uint64_t hundreds = ((halves * 10'486) >> 20) & 0x0000007f0000007f;
  const std::uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000f000f000f000f;
  return (tens | ((pairs - tens * 10) << 8)) + 0x3030303030303030;
}

}  // namespace

char* JsonTextWriter::longDigits(char* out, std::uint64_t number) {
  const std::uint64_t high = number / 100'000'000;
  const auto low = static_cast<std::uint32_t>(number % 100'000'000);
  out = high >= 100'000'000 ? longDigits(out, high) : std::to_chars(out, out + 24, high).ptr;
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t digits = eightDigits(low);
    std::memcpy(out, &digits, 8);
  } else {
    // The leading one of 10^8 keeps the zeros.
    char nine[9];
    std::to_chars(nine, nine + 9, low + 100'000'000U);
    std::memcpy(out, nine + 1, 8);
  }
  return out + 8;
}

void JsonTextWriter::grow(std::size_t bytes) {
  const qsizetype used = at_ - text_.data();
  text_.resize(std::max(used + static_cast<qsizetype>(bytes), text_.size() * 2));
  at_ = text_.data() + used;
  end_ = text_.data() + text_.size();
}

void JsonTextWriter::value(const Json& json) {
  switch (json.type()) {
    case Json::value_t::object: {
      put('{');
      const auto& members = json.get_ref<const Json::object_t&>();
      for (auto member = members.begin(); member != members.end(); ++member) {
        if (member != members.begin()) put(',');
        text(member->first);
        put(':');
        value(member->second);
      }
      put('}');
      return;
    }
    case Json::value_t::array: {
      put('[');
      const auto& elements = json.get_ref<const Json::array_t&>();
      for (auto element = elements.begin(); element != elements.end(); ++element) {
        if (element != elements.begin()) put(',');
        value(*element);
      }
      put(']');
      return;
    }
    case Json::value_t::string:
      text(json.get_ref<const Json::string_t&>());
      return;
    case Json::value_t::boolean:
      put(json.get_ref<const Json::boolean_t&>() ? "true" : "false");
      return;
    case Json::value_t::number_integer:
      integerOf(json.get_ref<const Json::number_integer_t&>());
      return;
    case Json::value_t::number_unsigned:
      integerOf(json.get_ref<const Json::number_unsigned_t&>());
      return;
    case Json::value_t::number_float:
      real(json.get_ref<const Json::number_float_t&>());
      return;
    case Json::value_t::null:
      put("null");
      return;
    case Json::value_t::binary:
    case Json::value_t::discarded:
      // Never in a record; nlohmann's own text for them.
      put(json.dump());
      return;
  }
}

// Both write through a local pointer, kept in a register: every byte
// stored through the writer's own could change its members, as far as the
// compiler knows, so it would load them again after each.
void JsonTextWriter::text(std::string_view text) {
  // Enough for every byte as it is and both quotes; each escape makes room
  // for its own length.
  room(text.size() + 2);
  char* out = at_;
  *out++ = '"';
  const char* in = text.data();
  const char* const end = in + text.size();
  while (in != end) {
#if defined(__SSE2__)
    in = copyPlainRun(in, end, out);
    if (in == end) break;
#endif
    // Eight at a time where sixteen do not go.
    if (std::uint64_t word = 0; end - in >= 8 && (std::memcpy(&word, in, 8), eightPlain(word))) {
      std::memcpy(out, &word, 8);
      out += 8;
      in += 8;
      continue;
    }
    const auto byte = static_cast<std::uint8_t>(*in);
    if (plainBytes[byte]) {
      *out++ = *in++;
    } else if (byte >= 0x80) {
      for (std::size_t length = sequenceLength(text, in - text.data()); length > 0; --length) *out++ = *in++;
    } else {
      // The rest as it is, this byte escaped and the closing quote.
      at_ = out;
      room(static_cast<std::size_t>(end - in) + 6);
      escape(byte);
      out = at_;
      ++in;
    }
  }
  *out++ = '"';
  at_ = out;
}

void JsonTextWriter::text(QStringView text) {
  // Plain ASCII goes across sixteen units at a time; anything else is written
  // as its UTF-8, which is what toStdString gives.
  const qsizetype start = at_ - text_.constData();
  room(static_cast<std::size_t>(text.size()) + 2);
  char* out = at_;
  *out++ = '"';
  const char16_t* in = text.utf16();
  const char16_t* const end = in + text.size();
  while (in != end) {
#if defined(__SSE2__)
    in = copyPlainRun(in, end, out);
    if (in == end) break;
#endif
    // Eight at a time where sixteen do not go.
    if (std::uint64_t word = 0; end - in >= 8 && (word = eightAsciiUnits(in), eightPlain(word))) {
      std::memcpy(out, &word, 8);
      out += 8;
      in += 8;
      continue;
    }
    const char16_t unit = *in;
    if (unit >= 0x80) {
      at_ = text_.data() + start;
      this->text(std::string_view(text.toUtf8()));
      return;
    }
    if (plainBytes[unit]) {
      *out++ = static_cast<char>(unit);
    } else {
      at_ = out;
      room(static_cast<std::size_t>(end - in) + 6);
      escape(static_cast<std::uint8_t>(unit));
      out = at_;
    }
    ++in;
  }
  *out++ = '"';
  at_ = out;
}

void JsonTextWriter::key(QStringView name) {
  if (!firstKey_) put(',');
  firstKey_ = false;
  text(name);
  put(':');
}

void JsonTextWriter::key(std::string_view name) {
  // The keys of the models' tables are plain ASCII names, copied as they
  // are; any other is written as a text.
  room(name.size() + 4);
  char* out = at_;
  if (!firstKey_) *out++ = ',';
  firstKey_ = false;
  char* const quote = out;
  *out++ = '"';
  for (const char byte : name) {
    if (!plainBytes[static_cast<std::uint8_t>(byte)]) {
      at_ = quote;
      text(name);
      put(':');
      return;
    }
    *out++ = byte;
  }
  *out++ = '"';
  *out++ = ':';
  at_ = out;
}

void JsonTextWriter::escape(std::uint8_t byte) {
  static constexpr char hex[] = "0123456789abcdef";
  *at_++ = '\\';
  switch (byte) {
    case '"':
    case '\\':
      *at_++ = static_cast<char>(byte);
      return;
    case '\b':
      *at_++ = 'b';
      return;
    case '\f':
      *at_++ = 'f';
      return;
    case '\n':
      *at_++ = 'n';
      return;
    case '\r':
      *at_++ = 'r';
      return;
    case '\t':
      *at_++ = 't';
      return;
    default:
      std::memcpy(at_, "u00", 3);
      at_[3] = hex[byte >> 4];
      at_[4] = hex[byte & 15];
      at_ += 5;
  }
}

void JsonTextWriter::real(double number) {
  if (!std::isfinite(number)) {
    put("null");
    return;
  }
  // nlohmann's own shortest form, as dump writes it ("1.0", "1e+16", "-0.0").
  room(64);
  at_ = nlohmann::detail::to_chars(at_, end_, number);
}

QByteArray writeJson(const nlohmann::ordered_json& value) {
  JsonTextWriter writer;
  writer.value(value);
  return writer.finish();
}

}  // namespace velaro::app::models
