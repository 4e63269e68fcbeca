/*
 * Stores push registrations keyed by SID and token together, with a limit on how many tokens one
 * SID may hold. Registering a known pair overwrites its row, and a new one is added only while
 * there is room. The count and the write share one lock and one transaction.
 */
#include "store/push_store.h"

namespace velaro::relay {

PushStore::Put PushStore::put(const std::string& sid, const std::string& token, const PushRegistration& r,
                              std::int64_t now, std::int64_t max_per_sid) {
  auto lock = db_.lock();
  Database::Transaction transaction(db_, lock);
  {
    // The token being stored is left out of the count, so it can be refreshed at the limit. With a
    // limit of 5 and 5 stored, renewing one counts 4 others and passes, while a sixth counts 5 and
    // is full.
    auto others = db_.query(lock, "SELECT COUNT(*) FROM push WHERE sid = ?1 AND token <> ?2");
    others.bind(1, sid).bind(2, token);
    if (others.step() && others.integer(0) >= max_per_sid) return Put::full;
  }
  db_.query(
         lock,
         "INSERT INTO push (sid, token, platform, key, dk_pub, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
         "ON CONFLICT (sid, token) DO UPDATE SET platform = excluded.platform, key = excluded.key, "
         "dk_pub = excluded.dk_pub, updated_at = excluded.updated_at")
      .bind(1, sid)
      .bind(2, token)
      .bind(3, r.platform)
      .bind(4, ByteView(r.key))
      .bind(5, ByteView(r.dk_pub))
      .bind(6, now)
      .run();
  transaction.commit();
  return Put::stored;
}

std::optional<PushRegistration> PushStore::get(const std::string& sid, const std::string& token) {
  auto lock = db_.lock();
  auto row = db_.query(lock, "SELECT platform, key, dk_pub FROM push WHERE sid = ?1 AND token = ?2");
  row.bind(1, sid).bind(2, token);
  if (!row.step()) return std::nullopt;
  return PushRegistration{row.text(0), row.blob(1), row.blob(2)};
}

bool PushStore::remove(const std::string& sid, const std::string& token) {
  auto lock = db_.lock();
  db_.query(lock, "DELETE FROM push WHERE sid = ?1 AND token = ?2").bind(1, sid).bind(2, token).run();
  // False means there was no such pair, so a second removal returns false without an error.
  return db_.changes(lock) > 0;
}

}  // namespace velaro::relay
