/*
 * Holds envelopes per SID until they are acknowledged or grow too old. Adding checks for a repeat
 * and for room before inserting, reading pages forward by seq, and removal goes by envelope id.
 * Each method holds the database lock throughout, so the checks in add still hold when its insert
 * runs.
 */
#include "store/inbox_store.h"

namespace velaro::relay {

InboxStore::Added InboxStore::add(const std::string& sid, const Envelope& e, std::int64_t now,
                                  std::int64_t max_items) {
  auto lock = db_.lock();
  {
    auto existing = db_.query(lock, "SELECT 1 FROM inbox WHERE sid = ?1 AND id = ?2");
    existing.bind(1, sid).bind(2, e.id);
    // Checked before the limit, so a resend of a stored envelope to a full inbox is reported as
    // duplicate and not as full.
    if (existing.step()) return Added::duplicate;
  }
  {
    auto count = db_.query(lock, "SELECT COUNT(*) FROM inbox WHERE sid = ?1");
    count.bind(1, sid);
    if (count.step() && count.integer(0) >= max_items) return Added::full;
  }
  // seq is left out for AUTOINCREMENT to assign. It does not reuse numbers of removed rows, so a
  // reader's last seq stays a valid place to continue from.
  auto insert = db_.query(lock,
                          "INSERT INTO inbox (sid, id, ts, key_id, eph, nonce, ct, push, received_at) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  insert.bind(1, sid).bind(2, e.id).bind(3, e.ts).bind(4, e.key_id).bind(5, e.eph).bind(6, e.nonce).bind(7, e.ct);
  if (e.push) {
    insert.bind(8, *e.push);
  } else {
    insert.bind_null(8);
  }
  insert.bind(9, now).run();
  return Added::stored;
}

// The bound is exclusive: pass the last seq received to get the next page, or 0 to start from the
// beginning.
std::vector<InboxItem> InboxStore::after(const std::string& sid, std::int64_t seq, int limit) {
  auto lock = db_.lock();
  auto rows = db_.query(lock,
                        "SELECT seq, id, ts, key_id, eph, nonce, ct, push FROM inbox "
                        "WHERE sid = ?1 AND seq > ?2 ORDER BY seq LIMIT ?3");
  rows.bind(1, sid).bind(2, seq).bind(3, static_cast<std::int64_t>(limit));
  std::vector<InboxItem> out;
  while (rows.step()) {
    InboxItem item;
    item.seq = rows.integer(0);
    item.envelope.id = rows.text(1);
    item.envelope.ts = rows.integer(2);
    item.envelope.key_id = rows.text(3);
    item.envelope.eph = rows.text(4);
    item.envelope.nonce = rows.text(5);
    item.envelope.ct = rows.text(6);
    if (!rows.is_null(7)) item.envelope.push = rows.text(7);
    out.push_back(std::move(item));
  }
  return out;
}

std::int64_t InboxStore::remove(const std::string& sid, const std::vector<std::string>& ids) {
  auto lock = db_.lock();
  Database::Transaction transaction(db_, lock);
  std::int64_t removed = 0;
  for (const auto& id : ids) {
    db_.query(lock, "DELETE FROM inbox WHERE sid = ?1 AND id = ?2").bind(1, sid).bind(2, id).run();
    // Unknown ids and repeats within the list add 0: for a, a, b with both stored, the sum is 1 +
    // 0 + 1 = 2.
    removed += db_.changes(lock);
  }
  transaction.commit();
  return removed;
}

// Age is judged by received_at, the time passed to add, and not by the envelope's own ts.
std::int64_t InboxStore::drop_older_than(std::int64_t time) {
  auto lock = db_.lock();
  db_.query(lock, "DELETE FROM inbox WHERE received_at < ?1").bind(1, time).run();
  return db_.changes(lock);
}

}  // namespace velaro::relay
