/*
 * Reads and writes the state of a contact copy job, including its contact list, as JSON. Reading
 * is tolerant where a damaged value can be left out: overlong texts stay empty and odd part
 * numbers are passed over. A job without a source SID or a contact without a SID gives none
 * instead.
 */
#include "models/contact_copy.h"

#include <limits>

#include "models/json_keys.h"

namespace velaro::app::models {

namespace {

constexpr qsizetype maxSidLength = 64;
constexpr qsizetype maxUsernameLength = 100;
constexpr qsizetype maxNicknameLength = 64;

// A text of at most `length` UTF-16 code units; anything else reads empty.
template <qsizetype length>
struct BoundedText {
  static Json write(const QString& text) { return textToJson(text); }
  // The size is checked before the assignment, so a rejected value leaves the text as it was,
  // which is empty in a new contact. With a limit of 64, 64 units are kept and 65 are not; a
  // character outside the basic plane counts as two.
  static void read(const Json& json, QString& text) {
    if (json.is_string() && textOf(json).size() <= length) text = textOf(json);
  }
};

constexpr auto contactKeys = std::tuple{
    key<Always, BoundedText<maxSidLength>>("s", &CopyContact::s),
    key<WhenNotEmpty, BoundedText<maxUsernameLength>>("u", &CopyContact::u),
    key<WhenNotEmpty, BoundedText<maxNicknameLength>>("n", &CopyContact::n),
};

// Received part numbers; elements that are not integers are skipped.
struct PartNumbers {
  static Json write(const OrderedSet<std::int64_t>& parts) {
    Json list = Json::array();
    for (std::int64_t part : parts) list.push_back(part);
    return list;
  }
  static void read(const Json& json, OrderedSet<std::int64_t>& parts) {
    OrderedSet<std::int64_t> read;
    // An unsigned number above the signed maximum would turn negative in the conversion, so 2^63
    // is skipped and 2^63 - 1 kept. A number such as 3.0 is a float and is skipped too. The set
    // keeps repeated numbers once, which listComplete relies on: with 3 parts announced, 0, 0, 1
    // counts as two received.
    for (const Json& element : requireArray(json)) {
      const bool fits = element.is_number_integer() &&
                        (!element.is_number_unsigned() ||
                         element.get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max());
      if (fits) read.insert(element.get<std::int64_t>());
    }
    parts = std::move(read);
  }
};

using Contacts = ListSkipping<CopyContact, CopyContact::toJson, CopyContact::fromJson>;

constexpr auto jobKeys = std::tuple{
    key<Required>("from", &ContactCopyJob::from),
    key<Always>("name", &ContactCopyJob::name),
    key<Always>("at", &ContactCopyJob::at),
    key<Always>("parts", &ContactCopyJob::parts),
    key<Always, PartNumbers>("got", &ContactCopyJob::got),
    key<Always, Contacts>("c", &ContactCopyJob::c),
    key<Always>("next", &ContactCopyJob::next),
    key<Always>("sent", &ContactCopyJob::sent),
    key<Always>("skipped", &ContactCopyJob::skipped),
    key<Always>("failed", &ContactCopyJob::failed),
    key<WhenSet>("done", &ContactCopyJob::done),
};

}  // namespace

Json CopyContact::toJson(const CopyContact& contact) { return writeObject(contact, contactKeys); }

std::optional<CopyContact> CopyContact::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  auto contact = readObject<CopyContact>(json, contactKeys);
  // An overlong SID was read as empty, so this one test turns it away as well.
  if (contact.s.isEmpty()) return std::nullopt;
  return contact;
}

Json ContactCopyJob::toJson(const ContactCopyJob& job) { return writeObject(job, jobKeys); }

std::optional<ContactCopyJob> ContactCopyJob::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  // Tested ahead of the table, so that a missing or non-text source gives none before the other
  // members are read.
  const Json* from = presentValue(json, "from");
  if (!from || !from->is_string()) return std::nullopt;
  return readObject<ContactCopyJob>(json, jobKeys);
}

}  // namespace velaro::app::models
