#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "models/json_codec.h"
#include "models/ordered_map.h"

// A contact copy between two of the user's own accounts, as the receiving
// sub-account keeps it while it sends the friend requests.
namespace velaro::app::models {

struct CopyContact {
  QString s;  // SID
  QString u;  // username
  QString n;  // nickname

  static Json toJson(const CopyContact& contact);
  // None unless the value is an object whose "s" is a text of 1 to 64
  // UTF-16 code units; a "u" over 100 or an "n" over 64 units reads empty.
  static std::optional<CopyContact> fromJson(const Json& json);
};

struct ContactCopyJob {
  QString from;  // SID of the account the contacts come from
  QString name;  // the source account's name, mentioned in each request's greeting
  std::int64_t at = 0;
  std::int64_t parts = 0;  // parts of the list announced; 0 while unknown
  OrderedSet<std::int64_t> got;
  QList<CopyContact> c;
  std::int64_t next = 0;  // the next contact to process
  std::int64_t sent = 0;
  std::int64_t skipped = 0;
  std::int64_t failed = 0;
  bool done = false;

  bool listComplete() const { return parts > 0 && got.size() >= parts; }

  static Json toJson(const ContactCopyJob& job);
  // None when the value is not an object or its "from" is not a text.
  static std::optional<ContactCopyJob> fromJson(const Json& json);
};

}  // namespace velaro::app::models
