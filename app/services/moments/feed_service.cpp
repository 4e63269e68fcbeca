/*
 * Exchanges feeds between friends: lists of pointers to moments and public notes, with the content
 * fetched separately. request asks a friend; onRequest answers such a question in the background,
 * uploading fresh copies where the old blobs are close to expiry. onFeed merges a received list
 * with content already held, saves it and starts fetchAll for the rest. Send throttles and note
 * pointers live in memory, while the feeds are kept in a side file that load must read before save
 * may write it.
 */
#include "services/moments/feed_service.h"

#include <algorithm>
#include <exception>

#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "runtime/log.h"

namespace velaro::app::moments {
namespace {

using models::Json;
using models::Moment;
using models::MomentPointer;

// The account's uid is part of the key, so two local accounts with the same friend are throttled
// separately.
QString feedKey(const models::SubAccount& account, const QString& sid) {
  return account.keys.uid + QLatin1Char('/') + sid;
}

// Strictly greater, so equal times count as ties and the stable sorts below leave them in their
// given order.
bool feedNewestFirst(const Moment& a, const Moment& b) { return a.at > b.at; }

// A moment entry of a feed, or none.
std::optional<Moment> feedEntryMoment(const Json& entry, const QString& author) {
  if (!entry.is_object()) return std::nullopt;
  const Json* id = models::presentValue(entry, "id");
  const Json* at = models::presentValue(entry, "at");
  const Json* pointer = models::presentValue(entry, "p");
  // The time must be a JSON integer; 5.0 or "5" drops the entry.
  if (!id || !id->is_string() || !at || !at->is_number_integer() || !pointer) return std::nullopt;
  const QString text = QString::fromStdString(id->get<std::string>());
  const std::int64_t ms = at->get<std::int64_t>();
  // Bounds what a peer can make us store: ids of 1 to 64 UTF-16 units and times from 0 to
  // maxTimeMilliseconds, checked before the conversion to a time.
  if (text.isEmpty() || text.size() > 64 || ms < 0 || ms > models::maxTimeMilliseconds) return std::nullopt;
  Moment moment;
  try {
    moment.pointer = MomentPointer::fromJson(*pointer);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  moment.id = text;
  // Taken from the contact the feed came from, so an entry cannot claim another author.
  moment.author = author;
  moment.at = models::timeFromMilliseconds(ms);
  return moment;
}

}  // namespace

// Owns the ports but only refers to the other services and the clock, which must outlive it.
FeedService::FeedService(std::unique_ptr<MomentPorts> ports, MomentService& moments,
                         favorites::FavoriteService& favorites, Clock& clock)
    : ports_(std::move(ports)), moments_(moments), favorites_(favorites), clock_(clock) {}

// Tells three cases apart: no record leaves the account as it is, an unreadable one blocks later
// saves, and a readable one replaces the feeds in memory.
QCoro::Task<void> FeedService::load(AccountPtr account) {
  models::MasterAccount& identity = account->master();
  std::optional<Json> stored;
  try {
    QCoro::Task<std::optional<Json>> reading =
        ports_->store().loadSideFile(SideFile::feeds, identity.id, account->keys.uid, identity.localKey);
    stored = co_await std::move(reading);
    // Thrown inside the try so that a record of the wrong shape is handled like a failed read.
    if (stored && !stored->is_object()) throw StateError(QStringLiteral("the feeds record is not an object"));
  } catch (...) {
    // save checks this set, so a record that could not be read is not overwritten with the
    // incomplete feeds in memory.
    loadFailed_.insert(account->keys.uid);
    relayLog(QStringLiteral("load feeds failed: ") + logType(std::current_exception()));
    co_return;
  }
  if (!stored) co_return;
  account->feeds.clear();
  const Json* feeds = models::presentValue(*stored, "f");
  if (!feeds || !feeds->is_object()) co_return;
  for (const auto& [sid, record] : feeds->items()) {
    // Caught per record, so one bad feed does not cost the others.
    try {
      account->feeds.insertOrAssign(QString::fromStdString(sid), models::FriendFeed::fromJson(record));
    } catch (...) {
      relayLog(QStringLiteral("bad feed record skipped: ") + logType(std::current_exception()));
    }
  }
}

// Writes all feeds of the account as one record. Failures are logged and not thrown, so callers go
// on to notify and fetch.
QCoro::Task<void> FeedService::save(AccountPtr account) {
  if (loadFailed_.contains(account->keys.uid)) co_return;
  Json feeds = Json::object();
  for (const auto& [sid, feed] : account->feeds) feeds[sid.toStdString()] = models::FriendFeed::toJson(feed);
  models::MasterAccount& identity = account->master();
  try {
    QCoro::Task<void> saving = watchedWrite(ports_->store().saveSideFile(SideFile::feeds, identity.id, account->keys.uid,
                                                                         identity.localKey, Json{{"f", std::move(feeds)}}),
                                            ports_->writeNote());
    co_await std::move(saving);
  } catch (...) {
    relayLog(QStringLiteral("save feeds failed: ") + logType(std::current_exception()));
  }
}

QCoro::Task<void> FeedService::request(AccountPtr account, FriendPtr contact) {
  if (contact->demo || !contact->connected || account->isBlocked(contact->sid)) co_return;
  const QString key = feedKey(*account, contact->sid);
  const qint64 now = clock_.nowSeconds();
  // A friend not asked yet counts as asked at time 0, which is long past, so the first request
  // goes through. A gap of exactly kRequestGapS is enough for the next.
  if (now - requested_.value(key, 0) < kRequestGapS) co_return;
  // Set before the send is awaited, so a second call in the meantime is held back. A failed send
  // removes it again and the next call may try at once.
  requested_.insert(key, now);
  account->feeds[contact->sid].req = now;
  try {
    QCoro::Task<void> sending =
        ports_->sendSystem(account, contact, QStringLiteral("feed_req"), QByteArrayLiteral("{\"v\":1}"));
    co_await std::move(sending);
  } catch (...) {
    requested_.remove(key);
    relayLog(QStringLiteral("feed request to ") + logSid(contact->sid) + QStringLiteral(" failed: ") +
             logType(std::current_exception()));
  }
  // Runs after a failure too, because the feed's req time has changed either way.
  ports_->notify();
}

QCoro::Task<bool> FeedService::onRequest(AccountPtr account, FriendPtr contact, Inbound) {
  // Returns true as for an answered request but sends nothing, so the asker gets no feed.
  if (contact->demo || account->isBlocked(contact->sid)) co_return true;
  const QString key = feedKey(*account, contact->sid);
  const qint64 now = clock_.nowSeconds();
  if (answered_.contains(key) && now - answered_.value(key) < kAnswerGapS) {
    relayLog(QStringLiteral("  feed_req answered recently"));
    co_return true;
  }
  // Marked before the answer starts, so requests arriving while it uploads do not start another.
  // answerLogged takes the mark back if the answer fails.
  answered_.insert(key, now);
  // The answer may upload many blobs; detached, it does not hold up the handling of further items.
  startDetached(answerLogged(account, contact, key), QStringLiteral("feed answer"));
  co_return true;
}

QCoro::Task<void> FeedService::answerLogged(AccountPtr account, FriendPtr contact, QString key) {
  try {
    co_await answer(account, contact);
  } catch (...) {
    answered_.remove(key);
    relayLog(QStringLiteral("feed answer to ") + logSid(contact->sid) + QStringLiteral(" failed: ") +
             logType(std::current_exception()));
  }
}

// Builds the whole list first and sends it as one system message. An empty list is sent as well,
// which clears what the friend had shown.
QCoro::Task<void> FeedService::answer(AccountPtr account, FriendPtr contact) {
  QList<Moment> visible;
  for (const Moment& moment : account->moments) {
    // Only our own moments that still exist and that this contact may see. They are copied, so the
    // waits below do not depend on account->moments.
    if (moment.outgoing && !moment.gone && moment.visibleTo(contact->sid)) visible.append(moment);
  }
  std::ranges::stable_sort(visible, feedNewestFirst);
  Json entries = Json::array();
  // Cut to the newest kMaxMoments before pointers are made. A moment without a pointer leaves the
  // answer one shorter; the next older one does not move up.
  for (const Moment& moment : visible.mid(0, kMaxMoments)) {
    const std::optional<MomentPointer> pointer = co_await momentPointer(account, moment.id);
    if (!pointer) continue;
    entries.push_back(
        {{"id", moment.id.toStdString()}, {"at", models::unixMilliseconds(moment.at)}, {"p", MomentPointer::toJson(*pointer)}});
  }
  Json notes = Json::array();
  for (const models::FavItem& note : favorites_.publicNotes(*account)) {
    // A note that fails is left out and the rest still go. A failure in momentPointer is not
    // caught here and ends the answer.
    try {
      const MomentPointer pointer = co_await notePointer(account, note);
      // The title is the first line of the text: "Trip\nDay 1" gives "Trip".
      const QString title = note.note->plainText().section(QLatin1Char('\n'), 0, 0).trimmed();
      notes.push_back({{"id", note.id.toStdString()},
                       {"title", title.toStdString()},
                       {"at", models::unixMilliseconds(note.updatedAt)},
                       {"p", MomentPointer::toJson(pointer)}});
    } catch (...) {
      relayLog(QStringLiteral("feed note upload failed: ") + logType(std::current_exception()));
    }
  }
  // Counted now, because both arrays are moved into the payload next and the log line still needs
  // the numbers.
  const qsizetype momentCount = static_cast<qsizetype>(entries.size());
  const qsizetype noteCount = static_cast<qsizetype>(notes.size());
  const Json payload{{"v", 1}, {"m", std::move(entries)}, {"n", std::move(notes)}};
  QCoro::Task<void> sending =
      ports_->sendSystem(account, contact, QStringLiteral("feed"), QByteArray::fromStdString(payload.dump()));
  co_await std::move(sending);
  relayLog(QStringLiteral("feed to %1: %2 moments, %3 notes").arg(logSid(contact->sid)).arg(momentCount).arg(noteCount));
}

// Tries the cheapest source first: the original pointer while the moment is young, then the copy
// made earlier, then a new upload. Gives none when there is nothing to point to.
QCoro::Task<std::optional<MomentPointer>> FeedService::momentPointer(AccountPtr account, QString momentId) {
  const Moment* moment = findMoment(*account, momentId, account->sid());
  if (!moment) co_return std::nullopt;
  const qint64 now = clock_.nowSeconds();
  if (now - models::unixSeconds(moment->at) < kFreshS) co_return moment->pointer;
  // The copy needs more than kFreshS left before it expires, so the friend has that long to fetch
  // it.
  if (moment->feedPointer && moment->feedExpires - now > kFreshS) co_return moment->feedPointer;
  if (!account->device()) co_return std::nullopt;
  // Copied because the moment can be moved or deleted while the uploads are awaited, which would
  // leave the pointer dangling.
  const Moment original = *moment;
  QList<MediaInfo> copied;
  for (const MediaInfo& item : original.media) {
    QCoro::Task<std::optional<QByteArray>> reading = ports_->store().loadBlob(account->master().id, item.url);
    const std::optional<QByteArray> ct = co_await std::move(reading);
    // Media no longer in the local store is left out; the moment still goes with what remains.
    if (!ct) continue;
    QCoro::Task<BlobUpload> uploading = ports_->reupload(account, *ct, item.ct_sha256, item.size);
    const BlobUpload upload = co_await std::move(uploading);
    // The stored bytes are uploaded again as they are, so all other fields stay valid and only the
    // address and the expiry change.
    MediaInfo copy = item;
    copy.url = upload.downloadUrl;
    copy.expires = upload.expiresAt;
    copied.append(copy);
  }
  // A moment with text survives the loss of all its media; one with neither is not offered.
  if (copied.isEmpty() && original.text.isEmpty()) co_return std::nullopt;
  const QByteArray content =
      models::encodeMomentContent(original.id, models::unixMilliseconds(original.at), original.text, copied);
  QCoro::Task<MediaInfo> uploading = ports_->upload(account, content, QStringLiteral("application/json"),
                                                    QStringLiteral("moment"), UploadOptions{.thumbnail = false});
  const MediaInfo blob = co_await std::move(uploading);
  const MomentPointer pointer = pointerOf(blob);
  // Looked up again after the uploads. If the moment is gone, the pointer is still returned but
  // not remembered.
  if (Moment* stored = findMoment(*account, momentId, account->sid())) {
    stored->feedPointer = pointer;
    stored->feedExpires = blob.expires;
    co_await moments_.saveQuietly(account);
  }
  co_return pointer;
}

// Notes can be edited, so the cached pointer counts only for the same updatedAt. An edit changes
// the version and forces a new upload, which replaces the old cache entry.
QCoro::Task<MomentPointer> FeedService::notePointer(AccountPtr account, models::FavItem note) {
  const qint64 now = clock_.nowSeconds();
  const std::int64_t version = models::unixMilliseconds(note.updatedAt);
  const auto cached = notePointers_.constFind(note.id);
  if (cached != notePointers_.constEnd() && cached->version == version && cached->expires - now > kFreshS)
    co_return cached->pointer;
  favorites::NoteFiles files;
  // The pack needs every file; if one cannot be opened, the exception reaches answer, which skips
  // this note.
  for (const QString& name : note.note->files()) {
    QCoro::Task<QByteArray> reading = favorites_.openNoteFile(account, name);
    files[name] = co_await std::move(reading);
  }
  const QByteArray pack = favorites::packNote(*note.note, files);
  QCoro::Task<MediaInfo> uploading =
      ports_->upload(account, pack, QString::fromLatin1(favorites::kNoteMime), favorites::noteFileName(*note.note),
                     UploadOptions{.thumbnail = false});
  const MediaInfo blob = co_await std::move(uploading);
  const MomentPointer pointer = pointerOf(blob);
  notePointers_.insert(note.id, {.expires = blob.expires, .pointer = pointer, .version = version});
  co_return pointer;
}

// Replaces the friend's lists as a whole, so entries missing from the new feed disappear. An
// unreadable payload leaves the old feed alone.
QCoro::Task<bool> FeedService::onFeed(AccountPtr account, FriendPtr contact, Inbound inner) {
  Json payload;
  try {
    payload = Json::parse(inner.payload.toStdString());
  } catch (const std::exception&) {
    relayLog(QStringLiteral("  bad feed payload"));
    co_return true;
  }
  if (!payload.is_object()) co_return true;
  const QString sid = contact->sid;
  QHash<QString, Moment> held;
  for (const Moment& moment : account->moments) {
    // Moments received directly from this friend with their content already here; they need no
    // fetch.
    if (moment.author == sid && moment.fetched && !moment.gone) held.insert(moment.id, moment);
  }
  QHash<QString, Moment> before;
  if (const models::FriendFeed* feed = account->feeds.find(sid)) {
    for (const Moment& moment : feed->moments) before.insert(moment.id, moment);
  }
  QList<Moment> moments;
  const Json* entries = models::presentValue(payload, "m");
  if (entries && entries->is_array()) {
    // The cap counts positions, not valid entries: bad ones among the first kMaxMoments are
    // skipped without later ones taking their place.
    for (std::size_t i = 0; i < std::min<std::size_t>(entries->size(), kMaxMoments); ++i) {
      std::optional<Moment> entry = feedEntryMoment((*entries)[i], sid);
      if (!entry) continue;
      // Three sources in order: a moment we already hold, the entry of the previous feed with its
      // content, or the bare new entry, which fetchAll fills later.
      if (const auto known = held.constFind(entry->id); known != held.constEnd()) {
        Moment copy = *known;
        // The feed gets a plain copy. Likes, comments and the other local marks stay with the
        // moment in account->moments.
        copy.outgoing = false;
        copy.mediaPending = false;
        copy.likes.clear();
        copy.comments.clear();
        copy.removed.clear();
        moments.append(copy);
      } else if (const auto kept = before.constFind(entry->id);
                 kept != before.constEnd() && kept->fetched && kept->pointer.url == entry->pointer.url) {
        // Kept only when it was fetched from the same URL. A different URL means the content is
        // fetched again.
        moments.append(*kept);
      } else {
        moments.append(*entry);
      }
    }
  }
  QList<models::FeedNote> notes;
  const Json* noteEntries = models::presentValue(payload, "n");
  if (noteEntries && noteEntries->is_array()) {
    for (std::size_t i = 0; i < std::min<std::size_t>(noteEntries->size(), kMaxNotes); ++i) {
      if (std::optional<models::FeedNote> note = models::FeedNote::fromJson((*noteEntries)[i])) notes.append(*note);
    }
  }
  std::ranges::stable_sort(moments, feedNewestFirst);
  // Creates the feed if there was none. Only these fields are replaced, so the req time set by
  // request survives.
  models::FriendFeed& feed = account->feeds[sid];
  feed.moments = moments;
  feed.notes = notes;
  feed.upd = clock_.nowSeconds();
  relayLog(QStringLiteral("  feed from %1: %2 moments, %3 notes").arg(logSid(sid)).arg(moments.size()).arg(notes.size()));
  co_await save(account);
  ports_->notify();
  // Started after the save, so the list is stored and shown before the contents arrive.
  startDetached(fetchAll(account, sid), QStringLiteral("feed fetch"));
  co_return true;
}

// Works from a copied list, because the feed can be replaced during each download.
QCoro::Task<void> FeedService::fetchAll(AccountPtr account, QString sid) {
  const models::FriendFeed* feed = account->feeds.find(sid);
  if (!feed) co_return;
  QList<Moment> waiting;
  for (const Moment& moment : feed->moments) {
    if (!moment.fetched && !moment.gone) waiting.append(moment);
  }
  bool changed = false;
  for (const Moment& moment : waiting) {
    // Two ways to have no content: an exception leaves the entry unfetched, so a later feed tries
    // it again, while an empty decode result marks it as gone.
    std::optional<models::MomentContent> content;
    try {
      QCoro::Task<QByteArray> opening = ports_->openBlob(pointerInfo(moment.pointer));
      const QByteArray plain = co_await std::move(opening);
      content = models::decodeMomentContent(plain, moment.id);
    } catch (...) {
      relayLog(QStringLiteral("feed moment fetch failed: ") + logType(std::current_exception()));
      continue;
    }
    // The feed may have been replaced meanwhile: only the same entry takes it.
    models::FriendFeed* current = account->feeds.find(sid);
    // Without a feed there is nowhere left to put the contents, so the remaining downloads are
    // dropped.
    if (!current) co_return;
    for (Moment& listed : current->moments) {
      // Both id and URL must match; content from an old pointer is not put into an entry that now
      // points elsewhere.
      if (listed.id != moment.id || listed.pointer.url != moment.pointer.url) continue;
      if (content) {
        listed.text = content->text;
        listed.media = content->media;
        listed.fetched = true;
      } else {
        listed.gone = true;
      }
      changed = true;
    }
  }
  // One save and one notification for the whole batch, and none when no entry changed.
  if (!changed) co_return;
  co_await save(account);
  ports_->notify();
}

// Opens a note on demand and stores nothing. The MIME type is the one notePointer uploads with;
// errors from opening or unpacking go to the caller.
QCoro::Task<favorites::UnpackedNote> FeedService::openNote(models::FeedNote note) {
  MediaInfo info = pointerInfo(note.p);
  info.mime = QString::fromLatin1(favorites::kNoteMime);
  info.size = note.p.size;
  QCoro::Task<QByteArray> opening = ports_->openBlob(std::move(info));
  const QByteArray pack = co_await std::move(opening);
  co_return favorites::unpackNote(pack);
}

}  // namespace velaro::app::moments
