/*
 * Checks how clipboard text becomes a link preset, or one error message to show. Each row runs
 * through parseLinkPaste, which must find an object in the surrounding text, match its keys
 * loosely and then check its values. A result holds either a preset or an error, and the test
 * compares both, so a preset with a leftover error fails too. A separate table tests the lifetime
 * reader on bare JSON values, since it accepts numbers as well as texts with a unit.
 */
#include "chat/link_paste.h"

#include <gtest/gtest.h>

#include <chrono>

namespace velaro::app::chat {
namespace VELARO_FILE_SCOPE {

using std::chrono::seconds;

// An absent preset goes with a non-empty error, and a preset with an empty one.
struct PasteCase {
  const char* name;
  QString text;
  std::optional<models::LinkPreset> preset;
  QString error;
};

class ParseLinkPaste : public ::testing::TestWithParam<PasteCase> {};

TEST_P(ParseLinkPaste, ReadsThePresetOrTheFirstFault) {
  const LinkPasteResult result = parseLinkPaste(GetParam().text);
  EXPECT_EQ(result.preset, GetParam().preset);
  EXPECT_EQ(result.error, GetParam().error);
}

const QString kCallback = QStringLiteral("https://cb.example/hook");

// A link without login leaves token, lifetime, callback and extra text all empty.
models::LinkPreset plain(const QString& url) { return {url, {}, {}, {}, {}}; }
// Has the same address and callback that login() writes, so a row names only the token, lifetime
// and extra text it is about.
models::LinkPreset withLogin(const QString& token, qint64 life, const QString& ext = {}) {
  return {QStringLiteral("https://a.example/x"), token, seconds(life), kCallback, ext};
}

// A full login object with one member replaced or added.
QString login(const QString& members) {
  return QStringLiteral("{\"url\":\"a.example/x\",\"callback\":\"https://cb.example/hook\",") + members + u'}';
}

// The five values are one hour and 1, 7, 90 and 365 days in seconds, for example 90 × 86400 =
// 7776000.
const QString kLifetimeError = QStringLiteral("有效期只能是 3600、86400、604800、7776000、31536000（秒）");
const QString kNotJson = QStringLiteral("剪贴板里的内容不是 JSON");

// A token or extra text turns the paste into a login, which then needs token, lifetime and
// callback; the missing ones are named together in that order. Faulty values give only the first
// fault, with the address checked first. Among keys for the same value the earlier filled one
// wins, so a blank url gives way to link, and keys inside nested objects do not count. Case,
// hyphens, underscores and spaces in keys are ignored. Extra text may have 2048 characters but not
// 2049, and a number as token becomes text, so 1e3 gives 1000.0.
INSTANTIATE_TEST_SUITE_P(
    Pastes, ParseLinkPaste,
    ::testing::Values(
        PasteCase{"absent", {}, std::nullopt, QStringLiteral("剪贴板是空的")},
        PasteCase{"onlyInvisibles", QStringLiteral(" \u200B\uFEFF\u00A0 "), std::nullopt, QStringLiteral("剪贴板是空的")},
        PasteCase{"copiedFromAChat",
                  QStringLiteral("看这个：\u200B{\u201Curl\u201D: \u201Chttps://a.example/x\u201D,\u00A0}\u200D 谢谢"),
                  plain(QStringLiteral("https://a.example/x")), {}},
        PasteCase{"hrefOnly", QStringLiteral("{\"href\": \"a.example\"}"), plain(QStringLiteral("https://a.example")), {}},
        PasteCase{"emptyUrlThenLink", QStringLiteral("{\"url\": \"  \", \"link\": \"https://b.example\"}"),
                  plain(QStringLiteral("https://b.example")), {}},
        PasteCase{"firstAliasWins", QStringLiteral("{\"link\": \"https://b.example\", \"URL\": \"https://c.example\"}"),
                  plain(QStringLiteral("https://b.example")), {}},
        PasteCase{"firstOfARepeatedKey", QStringLiteral("{\"url\": \"https://b.example\", \"url\": \"https://c.example\"}"),
                  plain(QStringLiteral("https://b.example")), {}},
        PasteCase{"nestedKeysIgnored", QStringLiteral("{\"x\": {\"url\": \"https://c.example\"}, \"url\": \"b.example\"}"),
                  plain(QStringLiteral("https://b.example")), {}},
        PasteCase{"tokenMissesLifetimeAndCallback", QStringLiteral("{\"url\":\"a.example\",\"token\":\"t\"}"),
                  std::nullopt, QStringLiteral("缺少字段：lifetime、callback")},
        PasteCase{"extMissesTheRest", QStringLiteral("{\"url\":\"a.example\",\"ext\":\"e\"}"), std::nullopt,
                  QStringLiteral("缺少字段：rootToken、lifetime、callback")},
        PasteCase{"noUrl", QStringLiteral("{\"name\":\"x\"}"), std::nullopt, QStringLiteral("缺少字段：url")},
        PasteCase{"badUrl", QStringLiteral("{\"url\":\"ftp://a.example\"}"), std::nullopt, QStringLiteral("网址格式不对")},
        PasteCase{"numberUrl", QStringLiteral("{\"url\":12}"), std::nullopt, QStringLiteral("网址格式不对")},
        PasteCase{"foldedKeys",
                  QStringLiteral("{\"URL\":\"a.example/x\",\"Root-Token\":\"r\",\"expires_in\":\"7d\","
                                 "\"callback url\":\"https://cb.example/hook\",\"Extra\":\"e\"}"),
                  withLogin(QStringLiteral("r"), 604800, QStringLiteral("e")), {}},
        PasteCase{"numericToken", login(QStringLiteral("\"root_token\":123,\"ttl\":3600")),
                  withLogin(QStringLiteral("123"), 3600), {}},
        PasteCase{"exponentToken", login(QStringLiteral("\"root_token\":1e3,\"ttl\":3600")),
                  withLogin(QStringLiteral("1000.0"), 3600), {}},
        PasteCase{"boolToken", login(QStringLiteral("\"root_token\":true,\"ttl\":3600")), std::nullopt,
                  QStringLiteral("口令要是文字")},
        PasteCase{"ttl7200", login(QStringLiteral("\"token\":\"r\",\"ttl\":7200")), std::nullopt, kLifetimeError},
        PasteCase{"ttl2h", login(QStringLiteral("\"token\":\"r\",\"ttl\":\"2h\"")), std::nullopt, kLifetimeError},
        PasteCase{"httpCallback",
                  QStringLiteral("{\"url\":\"a.example\",\"token\":\"r\",\"ttl\":3600,\"cb\":\"http://cb.example\"}"),
                  std::nullopt, QStringLiteral("回调地址要以 https:// 开头")},
        PasteCase{"ext2048", login(QStringLiteral("\"token\":\"r\",\"ttl\":3600,\"ext\":\"") + QString(2048, u'e') + u'"'),
                  withLogin(QStringLiteral("r"), 3600, QString(2048, u'e')), {}},
        PasteCase{"ext2049", login(QStringLiteral("\"token\":\"r\",\"ttl\":3600,\"ext\":\"") + QString(2049, u'e') + u'"'),
                  std::nullopt, QStringLiteral("扩展信息不能超过 2048 个字符")},
        PasteCase{"extNotText", login(QStringLiteral("\"token\":\"r\",\"ttl\":3600,\"ext\":[1]")), std::nullopt,
                  QStringLiteral("扩展信息要是文字")},
        PasteCase{"firstFaultWins", QStringLiteral("{\"url\":\"bad\",\"token\":true,\"ttl\":1,\"cb\":\"x\"}"),
                  std::nullopt, QStringLiteral("网址格式不对")},
        PasteCase{"array", QStringLiteral("[1, 2]"), std::nullopt, kNotJson},
        PasteCase{"objectInsideAnArray", QStringLiteral("[{\"url\":\"a.example\"}]"),
                  plain(QStringLiteral("https://a.example")), {}},
        PasteCase{"plainText", QStringLiteral("just words"), std::nullopt, kNotJson},
        PasteCase{"braceBeforeNothing", QStringLiteral("} {"), std::nullopt, kNotJson},
        PasteCase{"broken", QStringLiteral("{\"url\": }"), std::nullopt, kNotJson}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PasteLifetime, NamesOnlyTheFiveLifetimes) {
  using Json = nlohmann::ordered_json;
  // Numbers count as seconds, and texts may carry a unit in either case with a space before it:
  // "60m" is 60 × 60 = 3600. The total must equal one of the five lifetimes, so "2h", 7200
  // seconds, gives nothing. The long values test overflow: twenty nines and 18446744073709551615
  // do not fit a signed 64-bit number, and 9999999999999999 does, but not after multiplying by the
  // seconds of a year.
  const std::vector<std::pair<Json, std::optional<qint64>>> cases{
      {3600, 3600},
      {3600.0, 3600},
      {3600.5, std::nullopt},
      {"60m", 3600},
      {"1h", 3600},
      {"24h", 86400},
      {"1D", 86400},
      {"7d", 604800},
      {"90d", 7776000},
      {"365d", 31536000},
      {"1 y", 31536000},
      {"31536000s", 31536000},
      {"2h", std::nullopt},
      {"30d", std::nullopt},
      {"1 h x", std::nullopt},
      {"h", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"9999999999999999y", std::nullopt},
      {Json::parse("18446744073709551615"), std::nullopt},
      {true, std::nullopt},
      {Json::array(), std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    const std::optional<models::Duration> life = pasteLifetime(value);
    // Turned into a plain count of seconds so that it compares with the table, while an absent
    // lifetime stays absent and cannot be confused with zero.
    const std::optional<qint64> got =
        life ? std::optional(std::chrono::duration_cast<seconds>(*life).count()) : std::nullopt;
    // The JSON text of the value is printed on failure, which tells the number 3600 from a text
    // such as "1h".
    EXPECT_EQ(got, expected) << value.dump();
  }
}

}  // namespace
}  // namespace velaro::app::chat
