/*
 * Keeps one bundle per SID in the bundles table. Both public methods take the database lock and go
 * through one private lookup, which put uses to fetch the old row before replacing it. Because put
 * holds the lock from that lookup to the write, no other thread can change the row between the
 * caller's check and the upsert.
 */
#include "store/bundle_store.h"

namespace velaro::relay {

std::optional<Bundle> BundleStore::get(const std::string& sid) {
  auto lock = db_.lock();
  return read(lock, sid);
}

// Takes the caller's lock instead of locking itself: the mutex is not recursive, so put could not
// call get here. The column numbers below follow the order of the SELECT list.
std::optional<Bundle> BundleStore::read(const Database::Lock& lock, const std::string& sid) {
  auto row = db_.query(lock,
                       "SELECT ik, dk_pub, dk_created, dk_sig, ek_pub, ek_created, ek_expires, ek_sig FROM "
                       "bundles WHERE sid = ?1");
  row.bind(1, sid);
  if (!row.step()) return std::nullopt;
  Bundle out;
  out.ik = row.blob(0);
  out.dk_pub = row.blob(1);
  out.dk_created = row.integer(2);
  out.dk_sig = row.blob(3);
  out.ek_pub = row.blob(4);
  out.ek_created = row.integer(5);
  out.ek_expires = row.integer(6);
  out.ek_sig = row.blob(7);
  return out;
}

std::optional<Bundle> BundleStore::put(const std::string& sid, const Bundle& b, std::int64_t now,
                                       const std::function<void(const std::optional<Bundle>&)>& check) {
  auto lock = db_.lock();
  auto previous = read(lock, sid);
  // A throw from check leaves before the write, so the old row stays. It runs with the database
  // lock held and must not call back into a store on the same database.
  check(previous);
  db_.query(
         lock,
         "INSERT INTO bundles (sid, ik, dk_pub, dk_created, dk_sig, ek_pub, ek_created, ek_expires, ek_sig, "
         "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) "
         "ON CONFLICT (sid) DO UPDATE SET ik = excluded.ik, dk_pub = excluded.dk_pub, "
         "dk_created = excluded.dk_created, dk_sig = excluded.dk_sig, ek_pub = excluded.ek_pub, "
         "ek_created = excluded.ek_created, ek_expires = excluded.ek_expires, ek_sig = excluded.ek_sig, "
         "updated_at = excluded.updated_at")
      .bind(1, sid)
      .bind(2, ByteView(b.ik))
      .bind(3, ByteView(b.dk_pub))
      .bind(4, b.dk_created)
      .bind(5, ByteView(b.dk_sig))
      .bind(6, ByteView(b.ek_pub))
      .bind(7, b.ek_created)
      .bind(8, b.ek_expires)
      .bind(9, ByteView(b.ek_sig))
      .bind(10, now)
      .run();
  return previous;
}

}  // namespace velaro::relay
