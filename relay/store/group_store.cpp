/*
 * Runs each group as a numbered queue whose access token changes with every commit. The groups row
 * holds the current epoch, token hash and last seq, group_tokens keeps one hash per epoch, and
 * group_items holds the items. Posts and commits share one append, which does its checks and
 * writes in a single transaction, so the three tables move together. Refusals are returned as
 * values, and leaving early rolls the transaction back.
 */
#include "store/group_store.h"

namespace velaro::relay {
namespace {

// Fills three parameters in a row from first on: data, URL, hash. The unused side is set to NULL,
// and items() later tells the two forms apart by whether data is NULL.
void bind_payload(Query& query, int first, const GroupPayload& payload) {
  if (payload.data) {
    query.bind(first, *payload.data).bind_null(first + 1).bind_null(first + 2);
  } else {
    query.bind_null(first).bind(first + 1, payload.ref_url).bind(first + 2, payload.ref_sha256);
  }
}

}  // namespace

GroupStore::Created GroupStore::create(const std::string& gid, ByteView token_hash, std::int64_t now) {
  auto lock = db_.lock();
  Database::Transaction transaction(db_, lock);
  {
    auto existing = db_.query(lock, "SELECT token_hash, epoch FROM groups WHERE gid = ?1");
    existing.bind(1, gid);
    if (existing.step()) {
      // Repeating a create with the same token is answered as same, but only while the group is at
      // epoch 0. After the first commit even the original token gives exists.
      const bool same = existing.blob(0) == to_bytes(token_hash) && existing.integer(1) == 0;
      return same ? Created::same : Created::exists;
    }
  }
  db_.query(lock,
            "INSERT INTO groups (gid, epoch, token_hash, last_seq, created_at) VALUES (?1, 0, ?2, 0, ?3)")
      .bind(1, gid)
      .bind(2, token_hash)
      .bind(3, now)
      .run();
  // Epoch 0 needs its row here too, since append looks up repeats and old tokens in this table. It
  // comes after the groups row because its gid refers to that row.
  db_.query(lock, "INSERT INTO group_tokens (gid, epoch, token_hash) VALUES (?1, 0, ?2)")
      .bind(1, gid)
      .bind(2, token_hash)
      .run();
  transaction.commit();
  return Created::created;
}

std::optional<GroupState> GroupStore::state(const std::string& gid) {
  auto lock = db_.lock();
  auto row = db_.query(
      lock,
      "SELECT epoch, last_seq, (SELECT MIN(seq) FROM group_items WHERE gid = ?1) FROM groups WHERE gid = ?1");
  row.bind(1, gid);
  if (!row.step()) return std::nullopt;
  GroupState out;
  out.epoch = row.integer(0);
  out.last_seq = row.integer(1);
  // MIN over no items is NULL. With last_seq 7 and items 5 to 7 left, the oldest is 5; with all of
  // them dropped it is 8, the seq the next item will get. A new group gives 1.
  out.oldest_seq = row.is_null(2) ? out.last_seq + 1 : row.integer(2);
  return out;
}

// Should one hash occur in several epochs, the newest wins. end_seq stays empty while the epoch is
// still open.
std::optional<TokenEpoch> GroupStore::token_epoch(const std::string& gid, ByteView token_hash) {
  auto lock = db_.lock();
  auto row = db_.query(lock,
                       "SELECT epoch, end_seq FROM group_tokens WHERE gid = ?1 AND token_hash = ?2 ORDER BY "
                       "epoch DESC LIMIT 1");
  row.bind(1, gid).bind(2, token_hash);
  if (!row.step()) return std::nullopt;
  TokenEpoch out;
  out.epoch = row.integer(0);
  if (!row.is_null(1)) out.end_seq = row.integer(1);
  return out;
}

std::optional<std::int64_t> GroupStore::end_seq(const std::string& gid, std::int64_t epoch) {
  auto lock = db_.lock();
  auto row = db_.query(lock, "SELECT end_seq FROM group_tokens WHERE gid = ?1 AND epoch = ?2");
  row.bind(1, gid).bind(2, epoch);
  // An unknown epoch and one not yet closed both give an empty result.
  if (!row.step() || row.is_null(0)) return std::nullopt;
  return row.integer(0);
}

GroupStore::Posted GroupStore::post(const std::string& gid, ByteView token_hash, const GroupItem& item,
                                    std::int64_t now) {
  return append(gid, token_hash, item, std::nullopt, now);
}

// item.kind has to be "commit" here, since append recognises a repeated commit by its kind, while
// the step to the next epoch depends on next_token_hash being set.
GroupStore::Posted GroupStore::commit(const std::string& gid, ByteView token_hash, const GroupItem& item,
                                      ByteView next_token_hash, std::int64_t now) {
  return append(gid, token_hash, item, to_bytes(next_token_hash), now);
}

// The order of the checks matters. A repeat is looked for before the token is compared with the
// current one, because a commit that succeeded has already replaced the token its sender will
// retry with.
GroupStore::Posted GroupStore::append(const std::string& gid, ByteView token_hash, const GroupItem& item,
                                      const std::optional<Bytes>& next_token_hash, std::int64_t now) {
  auto lock = db_.lock();
  Database::Transaction transaction(db_, lock);
  Posted out;
  std::int64_t epoch = 0;
  Bytes current_hash;
  std::int64_t last_seq = 0;
  {
    auto group = db_.query(lock, "SELECT epoch, token_hash, last_seq FROM groups WHERE gid = ?1");
    group.bind(1, gid);
    if (!group.step()) return {Refusal::not_found};
    epoch = group.integer(0);
    current_hash = group.blob(1);
    last_seq = group.integer(2);
  }
  {
    // The same id again (an answer that got lost): the first copy stands,
    // provided the token is the one of the epoch that item was taken in.
    auto earlier = db_.query(lock,
                             "SELECT i.seq, i.epoch, i.kind FROM group_items i JOIN group_tokens t ON t.gid "
                             "= i.gid AND t.epoch = i.epoch "
                             "WHERE i.gid = ?1 AND i.id = ?2 AND t.token_hash = ?3");
    earlier.bind(1, gid).bind(2, item.id).bind(3, token_hash);
    if (earlier.step() && earlier.text(2) == item.kind) {
      out.seq = earlier.integer(0);
      // A commit is stored under the epoch it closes, so the answer adds one. A commit taken at
      // epoch 3 with seq 12 was answered with 12 and epoch 4, and a retry with the epoch 3 token
      // gets the same.
      out.epoch = earlier.integer(1) + (item.kind == "commit" ? 1 : 0);
      out.repeated = true;
      return out;
    }
  }
  // A token from an earlier epoch is told the current epoch so that its holder can catch up; an
  // unknown token learns nothing about the group's state.
  if (current_hash != to_bytes(token_hash)) {
    auto older = db_.query(lock, "SELECT 1 FROM group_tokens WHERE gid = ?1 AND token_hash = ?2");
    older.bind(1, gid).bind(2, token_hash);
    return older.step() ? Posted{Refusal::old_token, 0, epoch} : Posted{Refusal::unauthorized};
  }
  if (item.epoch != epoch) return {Refusal::wrong_epoch, 0, epoch};
  {
    // The id is in use, but by an item of another kind or one taken under another token. Checking
    // here gives a refusal where the UNIQUE constraint would throw.
    auto taken = db_.query(lock, "SELECT 1 FROM group_items WHERE gid = ?1 AND id = ?2");
    taken.bind(1, gid).bind(2, item.id);
    if (taken.step()) return {Refusal::id_taken};
  }

  // Counted from the groups row and not from the highest stored item, so a seq is not reused after
  // old items are dropped.
  out.seq = last_seq + 1;
  out.epoch = epoch;
  auto insert = db_.query(
      lock,
      "INSERT INTO group_items (gid, seq, id, epoch, kind, data, data_url, data_sha256, created_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  insert.bind(1, gid).bind(2, out.seq).bind(3, item.id).bind(4, epoch).bind(5, item.kind);
  bind_payload(insert, 6, item.payload);
  insert.bind(9, now).run();

  if (next_token_hash) {
    out.epoch = epoch + 1;
    // The commit's own seq closes the old epoch, so reading items with this value as until
    // includes the commit itself.
    db_.query(lock, "UPDATE group_tokens SET end_seq = ?3 WHERE gid = ?1 AND epoch = ?2")
        .bind(1, gid)
        .bind(2, epoch)
        .bind(3, out.seq)
        .run();
    db_.query(lock, "INSERT INTO group_tokens (gid, epoch, token_hash) VALUES (?1, ?2, ?3)")
        .bind(1, gid)
        .bind(2, out.epoch)
        .bind(3, ByteView(*next_token_hash))
        .run();
    db_.query(lock, "UPDATE groups SET epoch = ?2, token_hash = ?3, last_seq = ?4 WHERE gid = ?1")
        .bind(1, gid)
        .bind(2, out.epoch)
        .bind(3, ByteView(*next_token_hash))
        .bind(4, out.seq)
        .run();
  } else {
    db_.query(lock, "UPDATE groups SET last_seq = ?2 WHERE gid = ?1").bind(1, gid).bind(2, out.seq).run();
  }
  transaction.commit();
  return out;
}

// Only the current token may remove the group; one from an earlier epoch is unauthorized here,
// with no old_token answer. Deleting the groups row takes its tokens and items along through the
// cascade.
GroupStore::Refusal GroupStore::remove(const std::string& gid, ByteView token_hash) {
  auto lock = db_.lock();
  Database::Transaction transaction(db_, lock);
  {
    auto group = db_.query(lock, "SELECT token_hash FROM groups WHERE gid = ?1");
    group.bind(1, gid);
    if (!group.step()) return Refusal::not_found;
    if (group.blob(0) != to_bytes(token_hash)) return Refusal::unauthorized;
  }
  db_.query(lock, "DELETE FROM groups WHERE gid = ?1").bind(1, gid).run();
  transaction.commit();
  return Refusal::none;
}

std::vector<GroupItem> GroupStore::items(const std::string& gid, std::int64_t since,
                                         std::optional<std::int64_t> until, int limit) {
  auto lock = db_.lock();
  auto rows = db_.query(lock,
                        "SELECT seq, id, epoch, kind, data, data_url, data_sha256 FROM group_items "
                        "WHERE gid = ?1 AND seq > ?2 AND seq <= ?3 ORDER BY seq LIMIT ?4");
  // An absent upper bound becomes the largest integer, so a single SQL text, and with it one
  // cached statement, serves both cases.
  rows.bind(1, gid).bind(2, since).bind(3, until.value_or(INT64_MAX)).bind(4, static_cast<std::int64_t>(limit));
  std::vector<GroupItem> out;
  while (rows.step()) {
    GroupItem item;
    item.seq = rows.integer(0);
    item.id = rows.text(1);
    item.epoch = rows.integer(2);
    item.kind = rows.text(3);
    if (!rows.is_null(4)) {
      item.payload.data = rows.text(4);
    } else {
      item.payload.ref_url = rows.text(5);
      item.payload.ref_sha256 = rows.text(6);
    }
    out.push_back(std::move(item));
  }
  return out;
}

// An item created exactly at the given time stays. Dropping leaves last_seq alone but frees the
// item's id: posting it again is then taken as new.
std::int64_t GroupStore::drop_older_than(std::int64_t time) {
  auto lock = db_.lock();
  db_.query(lock, "DELETE FROM group_items WHERE created_at < ?1").bind(1, time).run();
  return db_.changes(lock);
}

}  // namespace velaro::relay
