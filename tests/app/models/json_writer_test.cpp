#include "models/json_writer.h"

#include <gtest/gtest.h>

#include <QString>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "models/json_codec.h"
#include "models/json_keys.h"

namespace velaro::app::models {
namespace VELARO_FILE_SCOPE {

// What a writer gives: the text, or the message of the error it throws.
template <class Write>
std::string outcomeOf(Write write) {
  try {
    return write();
  } catch (const Json::type_error& error) {
    return std::string("type_error: ") + error.what();
  }
}

std::string dumped(const Json& value) {
  return outcomeOf([&] { return value.dump(); });
}

std::string written(const Json& value) {
  return outcomeOf([&] { return writeJson(value).toStdString(); });
}

std::string controlCharacters() {
  std::string all;
  for (char byte = 0; byte < 0x20; ++byte) all += byte;
  return all + "\x7f";
}

TEST(JsonWriter, WritesWhatDumpWritesForTrickyValues) {
  constexpr double smallest = std::numeric_limits<double>::denorm_min();
  const Json values[] = {
      Json(),
      Json::object(),
      Json::array(),
      Json(true),
      Json(false),
      Json(""),
      Json(controlCharacters()),
      Json("\"quoted\" \\back\\ /slash/ \b\f\n\r\t"),
      Json("é € 𝄞 \xef\xbf\xbf \xf4\x8f\xbf\xbf \xed\x9f\xbf \xee\x80\x80"),
      Json(std::string("nul\0inside", 10)),
      Json(std::string(300, 'x') + "\n" + std::string(300, 'y')),
      Json(std::string(100, '\x01')),
      Json(0),
      Json(-1),
      Json(std::numeric_limits<std::int64_t>::min()),
      Json(std::numeric_limits<std::int64_t>::max()),
      Json(std::numeric_limits<std::uint64_t>::max()),
      Json(0.1),
      Json(1e300),
      Json(-0.0),
      Json(0.0),
      Json(smallest),
      Json(-smallest),
      Json(1e16),
      Json(1e15),
      Json(1e21),
      Json(1e-5),
      Json(1e-7),
      Json(1.0),
      Json(-42.0),
      Json(9007199254740993.0),
      Json(123.456),
      Json(std::numeric_limits<double>::max()),
      Json(std::numeric_limits<double>::min()),
      Json(std::numeric_limits<double>::quiet_NaN()),
      Json(-std::numeric_limits<double>::infinity()),
      Json{{"a", 1},
           {"\n key \"", Json::array({Json::object(), Json::array(), nullptr})},
           {"é", {{"z", 2.5}}}},
      Json::array({1, -2, 3u, 4.5, "five", true, nullptr, Json::array({Json::array({Json::array()})})}),
      Json::binary(std::vector<std::uint8_t>{1, 2, 255}),
      Json::binary(std::vector<std::uint8_t>{}, 7),
      Json(Json::value_t::discarded),
  };
  for (const Json& value : values) EXPECT_EQ(written(value), dumped(value)) << dumped(value);
  // Texts are read sixteen bytes at a time and their last few eight at a
  // time: a byte to escape or check at every place of such a group, in the
  // first and a later one, before the end or in the last few.
  for (const char* special : {"\"", "\\", "\x1f", "\x20", "\x7f", "\x80", "\xc3\xa9", "\xf0\x9f\x98\x80"}) {
    for (std::size_t at = 0; at <= 40; ++at) {
      const Json text(std::string(at, 'a') + special + std::string(40 - at, 'b'));
      EXPECT_EQ(written(text), dumped(text)) << dumped(text);
    }
  }
}

// Numbers from 10^8 are written eight digits at once: every length, the
// digits around each step, zeros inside, and the largest of each type.
TEST(JsonWriter, WritesEveryIntegerAsDumpDoes) {
  std::vector<std::uint64_t> numbers{std::numeric_limits<std::uint64_t>::max(),
                                     std::numeric_limits<std::int64_t>::max(),
                                     100'000'000'000'000'000,
                                     1'750'000'000'123,
                                     1'000'000'000'000'000'001,
                                     12'345'678'987'654'321};
  for (std::uint64_t power = 1; power <= 10'000'000'000'000'000'000U; power *= 10) {
    for (const std::uint64_t near :
         {power - 1, power, power + 1, power * 9 + 99'999'999, power + 10'000'000}) {
      numbers.push_back(near);
    }
    if (power > std::numeric_limits<std::uint64_t>::max() / 10) break;
  }
  std::mt19937_64 random(20'261'218);
  for (int n = 0; n < 2'000; ++n) numbers.push_back(random() >> (random() % 64));
  for (const std::uint64_t number : numbers) {
    EXPECT_EQ(written(Json(number)), dumped(Json(number)));
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      const auto signedNumber = static_cast<std::int64_t>(number);
      EXPECT_EQ(written(Json(signedNumber)), dumped(Json(signedNumber)));
      EXPECT_EQ(written(Json(-signedNumber)), dumped(Json(-signedNumber)));
    }
  }
}

// A record that writes its keys itself hands its texts over as they are
// held; each must come out as the Json of its toStdString would.
TEST(JsonWriter, WritesAHeldTextAsTheJsonOfItsUtf8) {
  const QString lone = QString(QChar(0xd800)) + "after";
  std::vector<QString> texts = {"", "0190d6c4-8a2b-7c3d-9e4f-100000000000", "é", "看过", "😀", lone,
                                QString(300, u'x') + "é", QString(300, u'x') + "\n"};
  // Units go across sixteen at a time, the last few eight at a time: one to
  // escape or to write as UTF-8 at every place of such a group. Units from
  // 0x100 and from 0x8000 whose low byte alone is plain or one to escape.
  for (const QStringView special : {u"\"", u"\\", u"\x1f", u"\x20", u"\x7f", u"\x80", u"é", u"\xff", u"€",
                                    u"\u0122", u"\u0141", u"\u8022", u"\uff41", u"😀"}) {
    for (qsizetype at = 0; at <= 40; ++at) {
      texts.push_back(QString(at, u'a').append(special).append(QString(40 - at, u'b')));
    }
  }
  for (const QString& text : texts) {
    const std::string expected = Json(text.toStdString()).dump();
    JsonTextWriter alone;
    alone.text(QStringView(text));
    EXPECT_EQ(alone.finish().toStdString(), expected) << expected;
    // After other keys, past the first growth of the buffer, and as a key.
    JsonTextWriter object;
    object.beginObject();
    object.key("before");
    object.text(QStringView(QString(250, u'p')));
    object.key("text");
    object.text(QStringView(text));
    object.key(text.toStdString());
    object.integer(-5);
    object.endObject();
    const Json whole{{"before", std::string(250, 'p')}, {"text", text.toStdString()}, {text.toStdString(), -5}};
    EXPECT_EQ(object.finish().toStdString(), whole.dump()) << expected;
  }
}

TEST(JsonWriter, RefusesInvalidUtf8AsDumpDoes) {
  const char* texts[] = {
      "\xff",              // never a UTF-8 byte
      "ab\x80",            // a continuation without a lead
      "\xc0\xaf",          // overlong
      "\xe0\x9f\xbf",      // overlong, three bytes
      "\xf0\x8f\xbf\xbf",  // overlong, four bytes
      "\xed\xa0\x80",      // a surrogate
      "\xf4\x90\x80\x80",  // above U+10FFFF
      "\xf5\x80\x80\x80",  // a lead above F4
      "\xe2\x28\xa1",      // a lead followed by ASCII
      "\xe2\x82\"",        // cut off by a quote
      "ok \xe2\x82",       // cut off by the end
      "\xf0\x9f\x98",      // four bytes cut off by the end
      "\xc3",              // a lone lead at the end
  };
  for (const char* text : texts) {
    const std::string expected = dumped(Json(text));
    ASSERT_TRUE(expected.starts_with("type_error: [json.exception.type_error.316]")) << expected;
    EXPECT_EQ(written(Json(text)), expected);
    EXPECT_EQ(written(Json{{"k", Json::array({1, text})}}), expected);
    EXPECT_EQ(written(Json{{text, 1}}), expected) << "in a key";
  }
  // The models' callers catch nlohmann's exceptions.
  EXPECT_THROW(jsonBytes(Json("\xc3")), nlohmann::json::exception);
}

// Documents of every kind of value, nested, from a fixed seed; a few texts
// carry invalid UTF-8.
class Documents {
 public:
  explicit Documents(std::uint64_t seed) : random_(seed) {}

  Json next(int depth = 0) {
    switch (below(depth < 4 ? 9 : 7)) {
      case 0:
        return nullptr;
      case 1:
        return below(2) == 0;
      case 2:
        return text();
      case 3:
        return static_cast<std::int64_t>(random_()) >> below(64);
      case 4:
        return random_() | (std::uint64_t{1} << 63);
      case 5:
      case 6:
        return real();
      case 7: {
        Json array = Json::array();
        for (std::uint64_t n = below(6); n > 0; --n) array.push_back(next(depth + 1));
        return array;
      }
      default: {
        Json object = Json::object();
        for (std::uint64_t n = below(6); n > 0; --n) object[text()] = next(depth + 1);
        return object;
      }
    }
  }

 private:
  std::uint64_t below(std::uint64_t bound) { return random_() % bound; }

  std::string text() {
    static const std::array<const char*, 16> pieces = {"a",
                                                       "message text ",
                                                       "\"",
                                                       "\\",
                                                       "/",
                                                       "\x7f",
                                                       "é",
                                                       "€",
                                                       "𝄞",
                                                       "\xef\xbf\xbf",
                                                       "\xf4\x8f\xbf\xbf",
                                                       "\xed\x9f\xbf",
                                                       "\xee\x80\x80",
                                                       "0190d6c4-8a2b",
                                                       " ",
                                                       "{}[],:"};
    std::string out;
    for (std::uint64_t n = below(12); n > 0; --n) {
      const std::uint64_t kind = below(100);
      if (kind < 10) {
        out += static_cast<char>(below(0x20));
      } else if (kind == 10 && below(10) == 0) {
        out += static_cast<char>(0x80 + below(0x80));  // mostly invalid where it lands
      } else if (kind == 11) {
        out += std::string(below(400), 'x');
      } else {
        out += pieces[below(pieces.size())];
      }
    }
    return out;
  }

  double real() {
    switch (below(4)) {
      case 0:
        return std::bit_cast<double>(random_());
      case 1:
        return static_cast<double>(static_cast<std::int64_t>(random_()) >> below(64));
      case 2:
        return static_cast<double>(static_cast<std::int64_t>(below(2'000'000)) - 1'000'000) *
               std::pow(10.0, static_cast<double>(below(80)) - 40);
      default: {
        static const double specials[] = {0.1, 1e300, -0.0, 5e-324, 1e16, 1e17, 0.5, 2.0, 1e-300, 4.35};
        return specials[below(std::size(specials))];
      }
    }
  }

  std::mt19937_64 random_;
};

TEST(JsonWriter, WritesWhatDumpWritesForGeneratedDocuments) {
  Documents documents(20'240'917);
  int refused = 0;
  for (int n = 0; n < 5'000; ++n) {
    const Json document = documents.next();
    const std::string expected = dumped(document);
    ASSERT_EQ(written(document), expected) << "document " << n;
    if (expected.starts_with("type_error")) ++refused;
  }
  // Both paths were taken: most documents write, some are refused.
  EXPECT_GT(refused, 20);
  EXPECT_LT(refused, 2'500);
}

// A table's names are copied as they are when nothing in them needs an
// escape; the others go through the writer's text.
struct Named {
  QString text;
  std::int64_t number = 0;
  bool flag = false;
};

TEST(JsonWriter, WritesATablesNamesAsTheJsonOfItsKeys) {
  static constexpr auto keys = std::tuple{key<Always>("plain", &Named::text),
                                          key<Always>("quo\"te", &Named::number),
                                          key<Always>("back\\slash", &Named::flag),
                                          key<Always>("tab\t", &Named::text),
                                          key<Always>("\xc3\xa9t\xc3\xa9", &Named::number),
                                          key<Always>("", &Named::flag),
                                          key<Always>("~\x7f", &Named::text)};
  const Named record{.text = "a \"text\"", .number = -12, .flag = true};
  EXPECT_EQ(writeObjectText(record, keys).toStdString(), writeObject(record, keys).dump());
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::models
