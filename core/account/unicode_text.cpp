/*
 * Runs the normalisation and lower-case steps by turning UTF-8 into UTF-16 buffers that wipe
 * themselves, calling ICU on them and turning the result back. The splitting, trimming and code
 * point functions walk the UTF-8 bytes directly instead. Split and trimmed results are views, so
 * the input has to outlive them. Returned strings are not wiped here; a caller with a secret
 * guards them with WipeTextOnExit.
 */
#include "account/unicode_text.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "base/error.h"
#include "base/secret_bytes.h"

namespace velaro::account {

namespace {

constexpr UChar32 kReplacement = 0xFFFD;

void check(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) throw Panic(std::string(what) + ": " + u_errorName(status));
}

// ICU takes 32-bit lengths. The quarter leaves room for growth: 536870911 bytes give at most as
// many UTF-16 units, and the 3n + 1 units of to_lower still fit in an int32_t.
int32_t as_length(std::size_t size) {
  if (size > static_cast<std::size_t>(INT32_MAX) / 4) throw Panic("text too long for the Unicode steps");
  return static_cast<int32_t>(size);
}

// A UTF-16 working buffer that is zero-filled when it goes.
class Utf16 {
 public:
  explicit Utf16(std::size_t capacity) : units_(capacity) {}
  // Moving the vector leaves the source empty, so its destructor has nothing to wipe and the data
  // lives on in one buffer.
  Utf16(Utf16&&) = default;
  Utf16& operator=(Utf16&&) = default;
  ~Utf16() { secure_wipe(units_.data(), units_.size() * sizeof(UChar)); }

  UChar* data() { return units_.data(); }
  const UChar* data() const { return units_.data(); }
  int32_t capacity() const { return static_cast<int32_t>(units_.size()); }
  int32_t length() const { return length_; }
  void set_length(int32_t length) { length_ = length; }
  UChar* end() { return units_.data() + length_; }
  int32_t room() const { return capacity() - length_; }

 private:
  // Sized once and not grown afterwards, since a reallocation would leave an unwiped copy behind.
  std::vector<UChar> units_;
  int32_t length_ = 0;
};

Utf16 from_utf8(std::string_view text) {
  // UTF-16 needs no more units than UTF-8 has bytes: one to three bytes give one unit, four give
  // two. The extra unit holds the closing zero.
  Utf16 out(text.size() + 1);
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), out.capacity(), &length, text.data(), as_length(text.size()), kReplacement,
                       nullptr, &status);
  check(status, "UTF-8 to UTF-16");
  out.set_length(length);
  return out;
}

std::string to_utf8(const Utf16& text) {
  // Three bytes per unit are enough: a single unit gives at most three, a surrogate pair gives
  // four for two units. No room is kept for a closing zero, which ICU reports as a warning and not
  // a failure.
  std::string out(static_cast<std::size_t>(text.length()) * 3, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(), text.length(),
                     kReplacement, nullptr, &status);
  check(status, "UTF-16 to UTF-8");
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string normalize(const UNormalizer2* normalizer, std::string_view text) {
  const Utf16 source = from_utf8(text);
  UErrorCode status = U_ZERO_ERROR;
  // This call only measures: with no buffer, an overflow status is the normal answer and the
  // return value is the length needed. An empty result does not overflow.
  const int32_t needed = unorm2_normalize(normalizer, source.data(), source.length(), nullptr, 0, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR) check(status, "normalisation");
  Utf16 result(static_cast<std::size_t>(needed) + 1);
  // ICU functions return at once on a failed status, so the overflow from measuring has to be
  // cleared first.
  status = U_ZERO_ERROR;
  result.set_length(unorm2_normalize(normalizer, source.data(), source.length(), result.data(),
                                     result.capacity(), &status));
  check(status, "normalisation");
  return to_utf8(result);
}

}  // namespace

std::string nfkd(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  // ICU owns this shared instance, so it must not be closed.
  const UNormalizer2* normalizer = unorm2_getNFKDInstance(&status);
  check(status, "NFKD");
  return normalize(normalizer, text);
}

std::string nfkc(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* normalizer = unorm2_getNFKCInstance(&status);
  check(status, "NFKC");
  return normalize(normalizer, text);
}

std::string to_lower(std::string_view text) {
  const Utf16 source = from_utf8(text);
  // A full lower-case mapping is at most three UTF-16 units per unit.
  Utf16 result(static_cast<std::size_t>(source.length()) * 3 + 1);
  for (int32_t i = 0; i < source.length();) {
    const int32_t start = i;
    UChar32 c = 0;
    // Moves i past one whole character, two units for a surrogate pair, so start to i is what gets
    // mapped.
    U16_NEXT(source.data(), i, source.length(), c);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        u_strToLower(result.end(), result.room(), source.data() + start, i - start, "", &status);
    check(status, "lower-case mapping");
    result.set_length(result.length() + length);
  }
  return to_utf8(result);
}

bool is_white_space(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0;
}

namespace {

// Visits each character with the byte range it spans.
template <typename Visit>
void for_each_char(std::string_view text, Visit visit) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = as_length(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    // U8_NEXT gives a negative value for an ill-formed sequence but still moves on, so the loop
    // ends. The visitor sees U+FFFD with the range of the original bytes.
    if (c < 0) c = kReplacement;
    visit(static_cast<char32_t>(c), static_cast<std::size_t>(start), static_cast<std::size_t>(i));
  }
}

}  // namespace

std::vector<std::string_view> split_at_white_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t piece_start = 0;
  bool in_piece = false;
  for_each_char(text, [&](char32_t c, std::size_t start, std::size_t) {
    if (is_white_space(c)) {
      // For "ab  cd" the first space closes bytes 0 to 2; the second finds no open piece and adds
      // nothing, and "cd" starts at 4.
      if (in_piece) pieces.emplace_back(text.substr(piece_start, start - piece_start));
      in_piece = false;
    } else if (!in_piece) {
      piece_start = start;
      in_piece = true;
    }
  });
  // Text that ends without white space leaves its last piece open.
  if (in_piece) pieces.emplace_back(text.substr(piece_start));
  return pieces;
}

std::string_view trim_white_space(std::string_view text) {
  // The text's size stands for "nothing found yet", as no character starts there. For " a b "
  // first becomes 1 and end 4, which keeps the inner space.
  std::size_t first = text.size();
  std::size_t end = 0;
  for_each_char(text, [&](char32_t c, std::size_t start, std::size_t stop) {
    if (is_white_space(c)) return;
    if (first == text.size()) first = start;
    end = stop;
  });
  if (first == text.size()) return {};
  return text.substr(first, end - first);
}

std::u32string code_points(std::string_view text) {
  std::u32string out;
  for_each_char(text, [&](char32_t c, std::size_t, std::size_t) { out.push_back(c); });
  return out;
}

void wipe_text(std::string& text) {
  // Growing to the capacity does not reallocate, and it brings bytes left beyond the current
  // length by an earlier, longer content into the wipe.
  text.resize(text.capacity());
  secure_wipe(text.data(), text.size());
  text.clear();
}

}  // namespace velaro::account
