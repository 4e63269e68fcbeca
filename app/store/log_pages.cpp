#include "store/log_pages.h"

#include <algorithm>
#include <vector>

#include "models/json_error.h"
#include "runtime/log.h"
#include "store/file_error.h"
#include "store/log_lines.h"

namespace velaro::app {
namespace {

// The least read at a time: a first screen's records and some.
constexpr qint64 kLeastRead = 16 * 1024;

}  // namespace

LogPages::LogPages(FileIo& files, QString path, QString label, qint64 end, qsizetype count,
                   std::weak_ptr<QSet<QString>> unreadable, std::shared_ptr<LogNames> names)
    : files_(files),
      path_(std::move(path)),
      label_(std::move(label)),
      end_(end),
      left_(count),
      // A line of a message of some length, until the log tells better.
      lineLength_(count > 0 ? std::max<qint64>(end / count, 1) : 512),
      unreadable_(std::move(unreadable)),
      names_(std::move(names)) {}

models::MessageRecords LogPages::read(const SecretBytes& key, qsizetype count) {
  // Newest first; each a page of records in log order.
  std::vector<models::MessageRecords> pages;
  qsizetype got = 0;
  qint64 length = 0;
  while (end_ > 0 && got < count) {
    length = std::max({length * 2, (count - got) * lineLength_ * 5 / 4, kLeastRead});
    std::optional<models::MessageRecords> records = page(key, std::max<qint64>(0, end_ - length));
    // A line longer than the stretch read: more at once.
    if (!records) continue;
    got += records->size();
    length = 0;
    pages.push_back(std::move(*records));
  }
  left_ = std::max<qsizetype>(0, left_ - got);
  if (done()) left_ = 0;
  if (pages.size() == 1) return std::move(pages.front());
  models::MessageRecords records;
  for (auto page = pages.rbegin(); page != pages.rend(); ++page) {
    for (qsizetype i = 0; i < page->size(); ++i) records.append(page->at(i));
  }
  return records;
}

std::optional<models::MessageRecords> LogPages::page(const SecretBytes& key, qint64 start) {
  QByteArray bytes;
  try {
    bytes = files_.readRange(path_, start, end_ - start);
  } catch (const FileError& failure) {
    if (const std::shared_ptr<QSet<QString>> marks = unreadable_.lock()) marks->insert(path_);
    stop(QString::fromUtf8(failure.what()));
    return models::MessageRecords();
  }
  if (bytes.size() != end_ - start) {
    stop(QStringLiteral("the file is shorter than when it was opened"));
    return models::MessageRecords();
  }
  // The stretch may start inside a line, which the next page reads whole;
  // none when that line fills the stretch.
  qsizetype first = 0;
  if (start > 0) {
    first = bytes.indexOf('\n') + 1;
    if (first == 0 || first == bytes.size()) return std::nullopt;
  }
  models::MessageRecords records;
  const OpenedLines opened =
      openLines(QByteArrayView(bytes).sliced(first), cipher_, key, label_, [&](qsizetype, const QByteArray& record) {
        if (!looksLikeRecord(record)) throw models::JsonError(models::JsonError::Kind::type, "not a JSON object");
        records.append(record);
      });
  if (opened.bad > 0) {
    relayLog(QStringLiteral("load messages: skipped %1 corrupt record(s), kept %2").arg(opened.bad).arg(records.size()));
  }
  end_ = start + first;
  records.squeeze();
  return records;
}

void LogPages::stop(const QString& why) {
  relayLog("message log could not be read further: " + why);
  end_ = 0;
}

bool LogPages::mayHold(const SecretBytes& key, const QString& id) { return !done() && names_->mayHoldId(key, id); }

bool LogPages::mayName(const SecretBytes& key, const QString& url) {
  return !done() && names_->mayNameUrl(key, url);
}

}  // namespace velaro::app
