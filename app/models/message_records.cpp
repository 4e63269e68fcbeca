#include "models/message_records.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "models/json_error.h"
#include "models/message_json.h"

namespace velaro::app::models {
namespace {

// The key, with its closing quote, that a record holds only when it is a
// notice or burns, of those that start with this letter; none for others.
std::string_view keyMessageKeyAt(char letter) {
  switch (letter) {
    case 'n':
      return "notice\"";
    case 'b':
      return "burnTtl\"";
    case 'r':
      return "receiptPending\"";
    default:
      return {};
  }
}

// A quote inside a JSON string is always escaped, so such a key's name
// between quotes is found only where it is a key (or a whole string value,
// which costs a needless read). One pass from quote to quote, with the
// letter after the quote first, as every appended record is looked at.
bool mayBeKey(QByteArrayView record) {
  const std::string_view text(record.data(), record.size());
  for (std::size_t quote = text.find('"'); quote != text.npos && quote + 1 < text.size();
       quote = text.find('"', quote + 1)) {
    const std::string_view key = keyMessageKeyAt(text[quote + 1]);
    if (!key.empty() && text.substr(quote + 1).starts_with(key)) return true;
  }
  return false;
}

std::optional<Message> readRecord(QByteArrayView record, const RecordFault& fault) {
  try {
    return messageFromRecord(record);
  } catch (...) {
    if (fault) fault(std::current_exception());
    return std::nullopt;
  }
}

}  // namespace

void MessageRecords::append(QByteArrayView record) {
  const qsizetype start = used();
  if (start + record.size() > text_.size()) text_.resize(start + record.size());
  std::copy(record.begin(), record.end(), text_.data() + start);
  ends_.append(start + record.size());
}

void MessageRecords::squeeze() {
  text_.truncate(used());
  text_.squeeze();
  ends_.squeeze();
}

QByteArrayView MessageRecords::at(qsizetype index) const {
  const qsizetype start = index == 0 ? 0 : ends_[index - 1];
  return QByteArrayView(text_).sliced(start, ends_[index] - start);
}

Message messageFromRecord(QByteArrayView record) {
  const std::optional<Json> json = parseJson(record);
  if (!json) throw JsonError(JsonError::Kind::format, "not UTF-8 JSON");
  if (!json->is_object()) throw JsonError(JsonError::Kind::type, "not a JSON object");
  return messageFromJson(*json);
}

QList<Message> messagesFromRecords(const MessageRecords& records, const RecordFault& fault) {
  QList<Message> messages;
  // Messages are large; growing the list one by one would leave up to half of it unused.
  messages.reserve(records.size());
  for (qsizetype i = 0; i < records.size(); ++i) {
    if (std::optional<Message> message = readRecord(records.at(i), fault)) messages.append(std::move(*message));
  }
  return messages;
}

bool isKeyMessage(const Message& message) {
  return message.isNotice() || message.burnTtl() > 0 || message.receiptPending();
}

KeyRole keyRoleOf(const Message& message) {
  if (message.isNotice()) return KeyRole::notice;
  return isKeyMessage(message) ? KeyRole::key : KeyRole::plain;
}

KeyRole keyRoleOf(QByteArrayView record) {
  if (!mayBeKey(record)) return KeyRole::plain;
  const std::optional<Message> message = readRecord(record, {});
  return message ? keyRoleOf(*message) : KeyRole::plain;
}

KeyRole keyRoleOf(const Json& json, QByteArrayView record) {
  if (!json.is_object()) return KeyRole::plain;
  for (const auto& member : json.get_ref<const Json::object_t&>()) {
    const std::string& name = member.first;
    if (name.empty()) continue;
    // The key as keyMessageKeyAt names it, without its closing quote.
    const std::string_view key = keyMessageKeyAt(name.front());
    if (key.size() == name.size() + 1 && key.starts_with(name)) return keyRoleOf(record);
  }
  return KeyRole::plain;
}

}  // namespace velaro::app::models
