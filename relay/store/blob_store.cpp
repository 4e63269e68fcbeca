/*
 * Keeps the rows of blobs and their uploaded parts. Each method holds the database lock from its
 * first line to its return and passes it to its queries, but a sequence of calls is not atomic. A
 * multipart upload goes from create through put_part for each part to mark_complete, which deletes
 * the part rows; expired later finds the ids to remove.
 */
#include "store/blob_store.h"

namespace velaro::relay {

void BlobStore::create(const BlobRecord& r) {
  auto lock = db_.lock();
  db_.query(lock,
            "INSERT INTO blobs (id, kind, owner, size, ct_size, ct_sha256, multipart, upload_token_hash, "
            "upload_id, "
            "complete, created_at, expires_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)")
      .bind(1, r.id)
      .bind(2, r.kind)
      .bind(3, r.owner)
      .bind(4, r.size)
      .bind(5, r.ct_size)
      .bind(6, ByteView(r.ct_sha256))
      .bind(7, static_cast<std::int64_t>(r.multipart))
      .bind(8, ByteView(r.upload_token_hash))
      .bind(9, r.upload_id)
      .bind(10, static_cast<std::int64_t>(r.complete))
      .bind(11, r.created_at)
      .bind(12, r.expires_at)
      .run();
}

std::optional<BlobRecord> BlobStore::get(const std::string& id) {
  auto lock = db_.lock();
  auto row = db_.query(
      lock,
      "SELECT kind, owner, size, ct_size, ct_sha256, multipart, upload_token_hash, upload_id, complete, "
      "created_at, expires_at FROM blobs WHERE id = ?1");
  row.bind(1, id);
  if (!row.step()) return std::nullopt;
  BlobRecord r;
  r.id = id;
  // Columns count from 0 in the order of the SELECT, while bind counts from 1. A column added in
  // the middle shifts every index after it.
  r.kind = row.text(0);
  r.owner = row.text(1);
  r.size = row.integer(2);
  r.ct_size = row.integer(3);
  r.ct_sha256 = row.blob(4);
  r.multipart = row.integer(5) != 0;
  r.upload_token_hash = row.blob(6);
  r.upload_id = row.text(7);
  r.complete = row.integer(8) != 0;
  r.created_at = row.integer(9);
  r.expires_at = row.integer(10);
  return r;
}

// Has no time condition, so an abandoned upload counts until its row is removed.
std::int64_t BlobStore::pending_count(const std::string& owner) {
  auto lock = db_.lock();
  auto row = db_.query(lock, "SELECT COUNT(*) FROM blobs WHERE owner = ?1 AND complete = 0");
  row.bind(1, owner);
  return row.step() ? row.integer(0) : 0;
}

void BlobStore::put_part(const std::string& id, const BlobPart& part) {
  auto lock = db_.lock();
  // Uploading a part again replaces its size and etag, just as write_whole replaces its file. ON
  // CONFLICT needs a unique key over both columns.
  db_.query(lock,
            "INSERT INTO blob_parts (blob_id, part_number, size, etag) VALUES (?1, ?2, ?3, ?4) "
            "ON CONFLICT (blob_id, part_number) DO UPDATE SET size = excluded.size, etag = excluded.etag")
      .bind(1, id)
      .bind(2, part.number)
      .bind(3, part.size)
      .bind(4, part.etag)
      .run();
}

std::vector<BlobPart> BlobStore::parts(const std::string& id) {
  auto lock = db_.lock();
  auto rows = db_.query(
      lock, "SELECT part_number, size, etag FROM blob_parts WHERE blob_id = ?1 ORDER BY part_number");
  rows.bind(1, id);
  std::vector<BlobPart> out;
  while (rows.step()) out.push_back({rows.integer(0), rows.integer(1), rows.text(2)});
  return out;
}

void BlobStore::mark_complete(const std::string& id) {
  auto lock = db_.lock();
  // Makes both changes take effect together. Afterwards parts() returns an empty list, so etags
  // must be read before this call.
  Database::Transaction transaction(db_, lock);
  db_.query(lock, "UPDATE blobs SET complete = 1 WHERE id = ?1").bind(1, id).run();
  db_.query(lock, "DELETE FROM blob_parts WHERE blob_id = ?1").bind(1, id).run();
  transaction.commit();
}

bool BlobStore::remove(const std::string& id) {
  auto lock = db_.lock();
  db_.query(lock, "DELETE FROM blobs WHERE id = ?1").bind(1, id).run();
  return db_.changes(lock) > 0;
}

// Ids come in no set order, and the same ones return until removed, so a caller that loops must
// remove each batch first.
std::vector<std::string> BlobStore::expired(std::int64_t now, std::int64_t unfinished_before, int limit) {
  auto lock = db_.lock();
  // An expiry equal to now counts as passed, matching available(), which needs expires_at > now.
  // With unfinished_before 13600, an upload begun at 13600 stays and one begun at 13599 goes.
  auto rows = db_.query(
      lock, "SELECT id FROM blobs WHERE expires_at <= ?1 OR (complete = 0 AND created_at < ?2) LIMIT ?3");
  rows.bind(1, now).bind(2, unfinished_before).bind(3, static_cast<std::int64_t>(limit));
  std::vector<std::string> out;
  while (rows.step()) out.push_back(rows.text(0));
  return out;
}

}  // namespace velaro::relay
