/*
 * Pins the byte format between the Qt types and the core, and the reading of the core's replies.
 * The helpers encode a value to bytes and decode it back, and the QtCodec tests compare those
 * bytes with hex written out by hand. The ResultDecoding tests feed whole replies to
 * detail::decodeResult, where the first byte decides between a value, a CoreException and a
 * CorePanicException.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bindings/db.h"
#include "bindings/group.h"
#include "bindings/messaging.h"
#include "bindings/storage.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

template <class T>
QByteArray encoded(const T& value) {
  // The buffer gets its final length before anything is written, and the writer only sees a span
  // over it. The size of the returned array is therefore what encoded_size says, and bytes that
  // encode leaves out would stay zero.
  QByteArray bytes(static_cast<qsizetype>(wire::encoded_size(value)), '\0');
  wire::Writer writer(
      {reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size())});
  wire::encode(writer, value);
  return bytes;
}

template <class T>
T decoded(const QByteArray& bytes) {
  wire::Reader reader(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size())});
  T value = wire::decode<T>(reader);
  reader.finish();
  return value;
}

// The span does not own the bytes. The tests pass temporaries, which live until the end of the
// full expression, so the decoding must happen inside that same expression.
std::span<const std::uint8_t> span_of(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size())};
}

TEST(QtCodec, TextsAndByteStrings) {
  EXPECT_EQ(encoded(QString("abc")), QByteArray::fromHex("03000000616263"));
  // The length counts UTF-8 bytes, not characters: this one character takes the three bytes e5 af
  // 86, so the little-endian prefix is 3.
  EXPECT_EQ(encoded(QString::fromUtf8("密")), QByteArray::fromHex("03000000e5af86"));
  EXPECT_EQ(encoded(QByteArray()), QByteArray::fromHex("00000000"));
  // A count of 2, then a zero length for each empty element: 12 bytes.
  EXPECT_EQ(encoded(QList<QByteArray>{{}, {}}), QByteArray::fromHex("020000000000000000000000"));
  EXPECT_EQ(encoded(SecretBytes::copyOf(QByteArray::fromHex("0102"))), QByteArray::fromHex("020000000102"));
  EXPECT_EQ(decoded<QString>(QByteArray::fromHex("03000000e5af86")), QString::fromUtf8("密"));
}

// In the cases below c080 is a zero character spread over two bytes, eda080 is the surrogate
// U+D800, and e5 opens a three-byte sequence that ends at once. Each length prefix is right, so
// only the text itself can be refused.
TEST(QtCodec, MalformedUtf8IsRefused) {
  // An overlong form, a lone surrogate, a cut sequence.
  for (const char* hex : {"02000000c080", "03000000eda080", "01000000e5"}) {
    EXPECT_THROW(decoded<QString>(QByteArray::fromHex(hex)), wire::DecodeError) << hex;
  }
}

TEST(QtCodec, RecordLayouts) {
  // Five absent optionals of one byte each among 27 empty fields.
  EXPECT_EQ(encoded(Inbound{}).size(), 88);
  EXPECT_EQ(encoded(GroupPayload{}).size(), 71);
  // The app's batches carry no friend rows: two empty counts first.
  EXPECT_TRUE(encoded(DbBatch{.group_deletes = {"g"}}).startsWith(QByteArray(8, '\0')));
  EXPECT_EQ(encoded(std::optional<MediaInfo>()), QByteArray(1, '\0'));
  EXPECT_EQ(encoded(LocationInfo{.lat = 1}).mid(16, 8), QByteArray(8, '\0'));

  const Intro intro{.ns = "default", .sid = "s", .ik = "k", .username = QString::fromUtf8("名")};
  EXPECT_TRUE(encoded(intro).startsWith(QByteArray::fromHex("07000000") + "default"));
  EXPECT_EQ(decoded<Intro>(encoded(intro)), intro);
}

TEST(QtCodec, RecordsCompareByValue) {
  EXPECT_EQ((FriendRow{"s", "{}"}), (FriendRow{"s", "{}"}));
  // Separately made byte strings with the same content are the same state.
  EXPECT_EQ((GroupRow{"g", QByteArray("mls"), "{}"}), (GroupRow{"g", QByteArray::fromHex("6d6c73"), "{}"}));
  EXPECT_NE((GroupRow{"g", QByteArray("mls"), "{}"}), (GroupRow{"g", QByteArray("MLS"), "{}"}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Doubles compare as numbers, not as bit patterns: NaN differs from itself, while 0.0 and -0.0
  // are equal although their bits differ.
  EXPECT_NE(LocationInfo{.lat = nan}, LocationInfo{.lat = nan});
  EXPECT_EQ(LocationInfo{.lat = 0.0}, LocationInfo{.lat = -0.0});
}

using wire::api::EncodeText;    // cannot fail
using wire::api::LocalDbState;  // optional text
using wire::api::SealLocal;     // can fail

TEST(ResultDecoding, ActionCodes) {
  // Action 00 means success; the value follows it, here length 3 and "abc".
  EXPECT_EQ(detail::decodeResult<EncodeText>(span_of(QByteArray::fromHex("0003000000616263"))), "abc");
  EXPECT_EQ(detail::decodeResult<LocalDbState>(span_of(QByteArray::fromHex("0000"))), std::nullopt);
  // Bytes after the value are not read.
  EXPECT_EQ(detail::decodeResult<LocalDbState>(span_of(QByteArray::fromHex("000100000000ff"))), QString(""));

  try {
    detail::decodeResult<SealLocal>(span_of(QByteArray::fromHex("0103000000616263")));
    ADD_FAILURE() << "no exception";
  } catch (const CoreException& error) {
    EXPECT_EQ(error.message(), "abc");
    EXPECT_STREQ(error.what(), "CoreException(abc)");
  }
  try {
    // Action 03 carries a panic text: length 4, then "boom".
    detail::decodeResult<EncodeText>(span_of(QByteArray::fromHex("0304000000626f6f6d")));
    ADD_FAILURE() << "no exception";
  } catch (const CorePanicException& panic) {
    EXPECT_EQ(panic.message(), "boom");
  }
}

TEST(ResultDecoding, FailuresThatAreNotTheCoresTexts) {
  // An error for a function that cannot fail is no CoreException.
  try {
    // Action 01 is an error, but EncodeText has no error type to decode it with, so the exception
    // quotes the raw reply in hex.
    detail::decodeResult<EncodeText>(span_of(QByteArray::fromHex("0100000000")));
    ADD_FAILURE() << "no exception";
  } catch (const CoreException&) {
    ADD_FAILURE() << "a CoreException";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("0100000000"), std::string::npos) << error.what();
  }
  try {
    detail::decodeResult<EncodeText>(span_of(QByteArray::fromHex("09")));
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Unsupported message (action=9)");
  }
  // An empty result has no action code at all.
  EXPECT_THROW(detail::decodeResult<EncodeText>({}), wire::DecodeError);
}

}  // namespace
}  // namespace velaro::app
