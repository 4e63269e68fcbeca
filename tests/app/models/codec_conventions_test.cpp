/*
 * Pins the shared rules for turning JSON into model values and back: base64url bytes, integers,
 * times, optional keys and error paths. The table-driven cases hand each read to failureOf and
 * compare either the value read or the kind of the JsonError. What a row expects decides which of
 * the two is checked. Encoding is checked with direct comparisons.
 */
#include <gtest/gtest.h>

#include <functional>

#include "json_support.h"
#include "models/message_json.h"

namespace velaro::app::models {
namespace VELARO_FILE_SCOPE {

using testing::parsed;

// The error a read ends with, or none when it succeeds.
std::optional<JsonError> failureOf(const std::function<void()>& read) {
  // Only JsonError is turned into a result; another exception type passes through and fails the
  // test that called.
  try {
    read();
  } catch (const JsonError& error) {
    return error;
  }
  return std::nullopt;
}

TEST(CodecConventions, Base64UrlRestoresPaddingAndRefusesWhatDoesNotDecode) {
  struct Case {
    const char* text;
    std::optional<QByteArray> bytes;
  };
  // The length modulo 4 decides the padding to restore: AQ needs two signs for one byte, AQE needs
  // one for two bytes.
  const Case cases[] = {
      {"AQ", QByteArray::fromHex("01")},
      {"AQ==", QByteArray::fromHex("01")},  // already padded: left as it is
      {"AQE", QByteArray::fromHex("0101")},
      {"-_v7-w", QByteArray::fromHex("fbfbfbfb")},
      {"", QByteArray()},
      {"A", std::nullopt},     // 1 modulo 4 never decodes
      {"AQ=A", std::nullopt},  // padding inside
      {"+/v7", std::nullopt},  // the standard alphabet
      {"AQ\n", std::nullopt},
  };
  for (const Case& c : cases) {
    QByteArray read;
    const auto error = failureOf([&] { read = bytesFromBase64Url(Json(c.text)); });
    // Stops on a mismatch, because the else branch dereferences error, which is empty when the
    // read succeeded.
    ASSERT_EQ(error.has_value(), !c.bytes) << c.text;
    if (c.bytes) {
      EXPECT_EQ(read, *c.bytes) << c.text;
    } else {
      EXPECT_EQ(error->kind(), JsonError::Kind::format) << c.text;
    }
  }
  EXPECT_EQ(failureOf([] { bytesFromBase64Url(Json(1)); })->kind(), JsonError::Kind::type);
  EXPECT_EQ(base64Url(QByteArray::fromHex("01")), "AQ");
  EXPECT_EQ(base64Url(testing::filled(32, 0x11)), "ERERERERERERERERERERERERERERERERERERERERERE");
}

TEST(CodecConventions, IntegersAreToldFromReals) {
  struct Case {
    const char* json;
    std::optional<std::int64_t> integer;
    JsonError::Kind failure = JsonError::Kind::type;
  };
  // 5.0 and 1e3 are whole in value but written as reals, so they fail by type; 9223372036854775808
  // is an integer one past the largest signed 64-bit value, so it fails by range. The smallest
  // value comes from numeric_limits because its digits without the minus sign do not fit a signed
  // 64-bit literal.
  const Case cases[] = {
      {"5", 5},
      {"-5", -5},
      {"9223372036854775807", 9'223'372'036'854'775'807},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::nullopt, JsonError::Kind::range},
      {"5.0", std::nullopt},
      {"1e3", std::nullopt},
      {"\"5\"", std::nullopt},
      {"true", std::nullopt},
      {"null", std::nullopt},
  };
  for (const Case& c : cases) {
    std::int64_t read = 0;
    const auto error = failureOf([&] { read = integerOf(parsed(c.json)); });
    ASSERT_EQ(error.has_value(), !c.integer) << c.json;
    if (c.integer) {
      EXPECT_EQ(read, *c.integer) << c.json;
    } else {
      EXPECT_EQ(error->kind(), c.failure) << c.json;
    }
  }
  // Only coordinates take reals, and they take integers too.
  EXPECT_EQ(numberOf(parsed("31")), 31.0);
  EXPECT_EQ(numberOf(parsed("31.5")), 31.5);
}

TEST(CodecConventions, DateTimesAreWholeMillisecondsWithinTheStoredRange) {
  using std::chrono::microseconds;
  // Rounding goes down, also before the epoch: -1,001 microseconds is -1.001 ms and becomes -2,
  // where truncation would give -1.
  EXPECT_EQ(timeToJson(Time(microseconds(-1))), -1);
  EXPECT_EQ(timeToJson(Time(microseconds(1'999))), 1);
  EXPECT_EQ(timeToJson(Time(microseconds(-1'001))), -2);

  struct Case {
    std::int64_t milliseconds;
    bool accepted;
  };
  // Both limits are inclusive; one millisecond beyond either fails by range.
  const Case cases[] = {{8'640'000'000'000'000, true},
                        {-8'640'000'000'000'000, true},
                        {8'640'000'000'000'001, false},
                        {-8'640'000'000'000'001, false},
                        {0, true}};
  for (const Case& c : cases) {
    Time read{};
    const auto error = failureOf([&] { read = timeFromJson(c.milliseconds); });
    ASSERT_EQ(!error, c.accepted) << c.milliseconds;
    if (error) {
      EXPECT_EQ(error->kind(), JsonError::Kind::range);
    } else {
      EXPECT_EQ(unixMilliseconds(read), c.milliseconds);
    }
  }
}

TEST(CodecConventions, AbsentAndNullTakeTheDefaultWhileAnotherTypeFails) {
  struct Case {
    const char* json;
    std::optional<CardInfo> card;
    const char* failedAt = "";
  };
  // An optional key such as u may be missing or null with the same result, but the required sid
  // fails in both forms at its own path. The array row keeps failedAt empty, as the error lies at
  // the root.
  const Case cases[] = {
      {R"({"sid":"s"})", CardInfo{.sid = "s"}},
      {R"({"sid":"s","u":null,"n":"N"})", CardInfo{.sid = "s", .nickname = "N"}},
      {R"({"sid":"s","x":5})", CardInfo{.sid = "s"}},  // unknown keys are ignored
      {R"({})", std::nullopt, "sid"},                   // a required key
      {R"({"sid":null})", std::nullopt, "sid"},
      {R"({"sid":"s","u":5})", std::nullopt, "u"},
      {R"({"sid":"s","invite":["i"]})", std::nullopt, "invite"},
      {R"(["sid"])", std::nullopt},
  };
  for (const Case& c : cases) {
    CardInfo read;
    const auto error = failureOf([&] { read = cardFromJson(parsed(c.json)); });
    ASSERT_EQ(error.has_value(), !c.card) << c.json;
    if (c.card) {
      EXPECT_EQ(read, *c.card) << c.json;
    } else {
      EXPECT_EQ(error->kind(), JsonError::Kind::type) << c.json;
      EXPECT_EQ(error->path(), c.failedAt) << c.json;
    }
  }
}

TEST(CodecConventions, AnErrorNamesWhereItLies) {
  const auto error = failureOf([] {
    // The keys before mentions are valid, and its index counts from 0, so the number 7 after "a"
    // is at [1].
    messageFromJson(parsed(R"({"id":"m","out":true,"at":1,"mentions":["a",7]})"));
  });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->path(), "mentions[1]");
  EXPECT_EQ(error->text(), "mentions[1]: expected a text");
}

}  // namespace
}  // namespace velaro::app::models
