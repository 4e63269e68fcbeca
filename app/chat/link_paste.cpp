/*
 * Reads link settings out of pasted text in stages, where the first one to fail ends the reading
 * with its error. The text is cleaned, cut down to its JSON span and parsed, and the outer
 * object's members are sorted into fields by their folded names. Then missing fields are listed
 * together, and the values are checked in turn: address, token, lifetime, callback, extension. An
 * address alone is a complete paste; any other recognised field makes token, lifetime and callback
 * required.
 */
#include "chat/link_paste.h"

#include <QRegularExpression>
#include <QStringList>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "links/link_rules.h"
#include "l10n/localisation.h"
#include "links/link_tokens.h"

namespace velaro::app::chat {

namespace {

using Json = nlohmann::ordered_json;

// Compared with QString::size, so it counts UTF-16 units.
constexpr qsizetype kMaxExtLength = 2048;

const char* const kNotJson = "剪贴板里的内容不是 JSON";

// The values index the `kept` array in parseLinkPaste, and fieldCount is its length, so it has to
// stay last.
enum Field { url, rootToken, lifetime, callback, ext, fieldCount };

// Case, underscores, hyphens and spaces do not count: "Expires-In" and "expires_in" both fold to
// "expiresin" and name the lifetime.
std::optional<Field> fieldOf(const QString& key) {
  QString folded;
  for (const QChar c : key.toLower()) {
    if (c != u'_' && c != u'-' && !isLinkSpace(c)) folded += c;
  }
  // Aliases have to be listed in folded form, or they match nothing; the array's length has to
  // follow the list.
  static const std::array<std::pair<const char*, Field>, 14> aliases{{{"url", url},
                                                                       {"link", url},
                                                                       {"href", url},
                                                                       {"roottoken", rootToken},
                                                                       {"token", rootToken},
                                                                       {"lifetime", lifetime},
                                                                       {"ttl", lifetime},
                                                                       {"expiresin", lifetime},
                                                                       {"callback", callback},
                                                                       {"callbackurl", callback},
                                                                       {"cb", callback},
                                                                       {"ext", ext},
                                                                       {"extra", ext},
                                                                       {"extension", ext}}};
  for (const auto& [alias, field] : aliases) {
    if (folded == QLatin1String(alias)) return field;
  }
  return std::nullopt;
}

// For string values only: get throws on any other type, so callers test is_string first.
QString textOf(const Json& value) { return QString::fromStdString(value.get<std::string>()); }

// The span from the first "{" to the last "}", with curly double quotes made
// straight and trailing commas dropped.
std::optional<QString> jsonSpan(const QString& text) {
  // Words around the object fall away: `see {"url": "a",} thanks` becomes `{"url": "a"}`.
  const qsizetype open = text.indexOf(u'{');
  const qsizetype close = text.lastIndexOf(u'}');
  if (open < 0 || close < open) return std::nullopt;
  QString span = text.mid(open, close - open + 1);
  for (const char16_t quote : {u'\u201C', u'\u201D', u'\u201E', u'\u201F', u'\u2033', u'\uFF02'}) {
    span.replace(QChar(quote), u'"');
  }
  static const QRegularExpression trailingComma(QStringLiteral(",\\s*([}\\]])"));
  span.replace(trailingComma, QStringLiteral("\\1"));
  return span;
}

// A whole number as its digits; any other number keeps a fractional form.
QString numberText(const Json& value) {
  if (value.is_number_integer()) return QString::fromStdString(value.dump());
  const double number = value.get<double>();
  // Without the added ".0" a pasted 5.0 would read as the integer 5. From 1e21 on the number is
  // left to to_chars, which may use an exponent.
  if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e21) {
    return QString::number(number, 'f', 0) + QStringLiteral(".0");
  }
  // to_chars writes the shortest form that reads back as the same double, such as "1.5"; 32
  // characters hold any of them.
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
  return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

LinkPasteResult failure(const QString& error) { return {std::nullopt, error}; }

}  // namespace

// Each accepted JSON type is brought to whole seconds in its own branch; other types leave
// `seconds` empty. The result must then equal an entry of linkLifetimes, so nothing is rounded to
// the nearest one.
std::optional<models::Duration> pasteLifetime(const Json& value) {
  std::optional<qint64> seconds;
  if (value.is_number_integer()) {
    // Read as qint64, an unsigned value above its maximum would come out wrong, so it is refused
    // first.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<qint64>::max()) {
      return std::nullopt;
    }
    seconds = value.get<qint64>();
  } else if (value.is_number_float()) {
    const double number = value.get<double>();
    // 3600.0 passes and 3600.5 does not. The bound lies below 2^53, up to which a double holds
    // each whole number exactly, and keeps the cast within qint64.
    if (number != std::round(number) || std::fabs(number) > 9.0e15) return std::nullopt;
    seconds = static_cast<qint64>(number);
  } else if (value.is_string()) {
    static const QRegularExpression form(QStringLiteral("^([0-9]+)\\s*([smhdy]?)$"));
    const QRegularExpressionMatch match = form.match(textOf(value).toLower());
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    // The pattern allows any number of digits; `ok` turns false when they exceed qint64.
    const qint64 digits = match.captured(1).toLongLong(&ok);
    if (!ok) return std::nullopt;
    const QString unit = match.captured(2);
    // "24 H" was lowered to "24 h" and gives 24 * 3600 = 86400, the same as "1d". Without a unit
    // the digits are seconds.
    const qint64 scale = unit == u'm'   ? 60
                         : unit == u'h' ? 3600
                         : unit == u'd' ? 86400
                         : unit == u'y' ? 31536000
                                        : 1;
    // Dividing the limit keeps the test itself from overflowing, as digits * scale could.
    if (digits > std::numeric_limits<qint64>::max() / scale) return std::nullopt;
    seconds = digits * scale;
  }
  if (!seconds) return std::nullopt;
  for (const LinkLifetime& entry : linkLifetimes) {
    if (entry.seconds == *seconds) return std::chrono::seconds(entry.seconds);
  }
  return std::nullopt;
}

LinkPasteResult parseLinkPaste(const std::optional<QString>& text) {
  QString cleaned = text.value_or(QString());
  // Removed before trimming, so that spaces behind a leading invisible character are trimmed too.
  for (const char16_t invisible : {u'\u200B', u'\u200C', u'\u200D', u'\u2060', u'\uFEFF'}) {
    cleaned.remove(QChar(invisible));
  }
  // JSON allows no no-break space between its tokens, so one left there would fail the parse.
  cleaned.replace(QChar(0x00A0), u' ');
  cleaned = trimLinkSpace(cleaned);
  if (cleaned.isEmpty()) return failure(QStringLiteral("剪贴板是空的"));

  const std::optional<QString> span = jsonSpan(cleaned);
  if (!span) return failure(QString::fromUtf8(kNotJson));
  // Of a member named twice the first counts, like the first of two aliases.
  std::set<std::string> seenKeys;
  // Returning false for a key drops the member: insert reports false for a name already seen.
  // Depth 1 means the outer object's own keys; those of nested objects pass unchecked.
  const Json::parser_callback_t firstOfEachKey = [&seenKeys](int depth, Json::parse_event_t event, Json& parsed) {
    return event != Json::parse_event_t::key || depth != 1 || seenKeys.insert(parsed.get<std::string>()).second;
  };
  // The last argument turns exceptions off: a syntax error gives a discarded value instead.
  const Json object = Json::parse(span->toStdString(), firstOfEachKey, false);
  if (object.is_discarded() || !object.is_object()) return failure(QString::fromUtf8(kNotJson));

  std::array<std::optional<Json>, fieldCount> kept;
  // ordered_json keeps the order of the paste, so the first usable value of a field wins. Null and
  // blank strings count as absent: with "token" blank and a later "rootToken" of "abc", "abc" is
  // kept.
  for (const auto& [key, value] : object.items()) {
    const std::optional<Field> field = fieldOf(QString::fromStdString(key));
    if (!field || kept[*field] || value.is_null()) continue;
    if (value.is_string()) {
      const QString trimmed = trimLinkSpace(textOf(value));
      if (trimmed.isEmpty()) continue;
      kept[*field] = Json(trimmed.toStdString());
    } else {
      kept[*field] = value;
    }
  }

  // A paste of "url" and "ttl" is advanced and fails with rootToken and callback missing. Fields
  // are reported under these names whichever alias was pasted.
  const bool advanced = kept[rootToken] || kept[lifetime] || kept[callback] || kept[ext];
  QStringList missing;
  if (!kept[url]) missing.append(QStringLiteral("url"));
  if (advanced) {
    if (!kept[rootToken]) missing.append(QStringLiteral("rootToken"));
    if (!kept[lifetime]) missing.append(QStringLiteral("lifetime"));
    if (!kept[callback]) missing.append(QStringLiteral("callback"));
  }
  if (!missing.isEmpty()) return failure(t(QStringLiteral("缺少字段：{p0}"), {{"p0", missing.join(u'、')}}));

  // From here on kept[url] is filled, and in an advanced paste the three required fields too, so
  // they are read without a test.
  const std::optional<QString> address =
      kept[url]->is_string() ? normalizeLink(textOf(*kept[url])) : std::nullopt;
  if (!address) return failure(QStringLiteral("网址格式不对"));
  if (!advanced) return {models::LinkPreset{*address, {}, {}, {}, {}}, {}};

  const Json& token = *kept[rootToken];
  if (!token.is_string() && !token.is_number()) return failure(QStringLiteral("口令要是文字"));
  // A token pasted without quotes is accepted as well: 12345 becomes "12345".
  const QString tokenText = token.is_string() ? textOf(token) : numberText(token);

  const std::optional<models::Duration> life = pasteLifetime(*kept[lifetime]);
  if (!life) return failure(QStringLiteral("有效期只能是 3600、86400、604800、7776000、31536000（秒）"));

  const Json& callbackValue = *kept[callback];
  if (!callbackValue.is_string() || !isLinkCallback(textOf(callbackValue))) {
    return failure(QStringLiteral("回调地址要以 https:// 开头"));
  }

  // The extension is optional and stays empty when not given.
  QString extText;
  if (kept[ext]) {
    if (!kept[ext]->is_string()) return failure(QStringLiteral("扩展信息要是文字"));
    extText = textOf(*kept[ext]);
    if (extText.size() > kMaxExtLength) {
      return failure(t(QStringLiteral("扩展信息不能超过 {p0} 个字符"), {{"p0", QString::number(kMaxExtLength)}}));
    }
  }
  return {models::LinkPreset{*address, tokenText, *life, textOf(callbackValue), extText}, {}};
}

}  // namespace velaro::app::chat
