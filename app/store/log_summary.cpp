/*
 * Condenses a log into a record count, its coverage and a short list of placed records. New
 * records, those of a following stretch and decoded ones all pass through keep, which alone
 * decides what stays in the list. The encoded form holds the same three parts behind a version,
 * and decode gives nothing when a check on them fails.
 */
#include "store/log_summary.h"

#include <QDataStream>
#include <QIODevice>

namespace velaro::app {
namespace {

constexpr quint32 kSummaryVersion = 1;

}  // namespace

void LogSummary::add(qint64 at, QByteArray record, models::KeyRole role) {
  ++count_;
  keep({at, std::move(record), role});
}

void LogSummary::clear() {
  coverage_ = LogCoverage();
  count_ = 0;
  key_.clear();
  lastPlain_ = -1;
}

void LogSummary::keep(Kept kept) {
  // A plain record is kept only as the last one that is not a notice (the
  // last one of all is that or a notice): the next such one replaces it.
  if (kept.role != models::KeyRole::notice) {
    // With a plain record at 1 and a notice at 2, a new plain one erases index 1, the notice moves
    // to 1 and the new one lands at 2. Only notices can follow lastPlain_, so no other index needs
    // mending.
    if (lastPlain_ >= 0 && key_[lastPlain_].role == models::KeyRole::plain) key_.erase(key_.begin() + lastPlain_);
    lastPlain_ = static_cast<qsizetype>(key_.size());
  }
  key_.push_back(std::move(kept));
}

void LogSummary::extend(const LogSummary& next, qint64 offset) {
  count_ += next.count_;
  // Positions in the next summary count from its own start, hence the offset. The first record
  // there that is not a notice pushes out a plain one kept here.
  for (const Kept& kept : next.key_) keep({kept.at + offset, kept.text, kept.role});
  coverage_.coverNext(next.coverage_, offset);
}

QList<models::PlacedRecord> LogSummary::keyRecords() const {
  QList<models::PlacedRecord> records;
  records.reserve(static_cast<qsizetype>(key_.size()));
  for (const Kept& kept : key_) records.append({kept.at, kept.text});
  return records;
}

QByteArray LogSummary::encode() const {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_4);
  out << kSummaryVersion;
  coverage_.write(out);
  out << static_cast<qint64>(count_) << static_cast<qint64>(key_.size());
  for (const Kept& kept : key_) out << kept.at << static_cast<qint8>(kept.role) << kept.text;
  return bytes;
}

std::optional<LogSummary> LogSummary::decode(const QByteArray& bytes) {
  QDataStream in(bytes);
  in.setVersion(QDataStream::Qt_6_4);
  quint32 version = 0;
  LogSummary summary;
  qint64 count = 0;
  qint64 kept = 0;
  in >> version;
  if (version != kSummaryVersion) return std::nullopt;
  if (!summary.coverage_.read(in)) return std::nullopt;
  in >> count >> kept;
  if (in.status() != QDataStream::Ok || count < 0 || kept < 0 || kept > count) return std::nullopt;
  for (qint64 i = 0; i < kept; ++i) {
    Kept record;
    qint8 role = 0;
    in >> record.at >> role >> record.text;
    // The role is checked while still a number, before the cast, and a record must start inside
    // the covered lines.
    if (in.status() != QDataStream::Ok || role < 0 || role > static_cast<qint8>(models::KeyRole::notice) ||
        record.at < 0 || record.at >= summary.coverage_.end())
      return std::nullopt;
    record.role = static_cast<models::KeyRole>(role);
    // Going through keep rebuilds lastPlain_, which is not in the bytes.
    summary.keep(std::move(record));
  }
  if (!in.atEnd()) return std::nullopt;
  summary.count_ = count;
  return summary;
}

}  // namespace velaro::app
