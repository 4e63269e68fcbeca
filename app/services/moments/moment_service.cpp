/*
 * Loads and saves an account's moments, publishes new ones, and receives and fetches those of
 * friends. Publishing uploads the media, then a content blob that lists them, saves the moment,
 * and only then sends its key to each viewer. Receiving runs the other way: onKey stores a bare
 * pointer, and fetch fills in the content and then the media. Progress is kept in the moment
 * itself, in unsent, fetched, mediaPending and gone, so sendKeys and refresh can resume after a
 * failure. The account can change during any co_await, so moments are looked up again by id and
 * author afterwards instead of keeping a pointer.
 */
#include "services/moments/moment_service.h"

#include <algorithm>
#include <exception>

#include "l10n/localisation.h"
#include "media/blob_errors.h"
#include "network/transport_errors.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "runtime/log.h"
#include "runtime/pending.h"
#include "runtime/uuid_v7.h"
#include "services/moments/limited_pool.h"
#include "services/moments/save_or_undo.h"

namespace velaro::app::moments {
namespace {

using models::Moment;

// At most this many uploads run at once; a file's bytes are read when its turn comes, so this also
// bounds how many files are held in memory for upload.
constexpr qsizetype kUploadWidth = 3;
constexpr qsizetype kSendWidth = 4;

// Builds the error with its message already translated; p0 fills the number in messages that name
// a limit.
StateError momentRefusal(const QString& key, const std::optional<qsizetype> p0 = std::nullopt) {
  if (!p0) return StateError(t(key));
  return StateError(t(key, {{QStringLiteral("p0"), QString::number(*p0)}}));
}

// A failure that says the relay cannot be reached now, so further sends are futile.
bool momentSendUnreachable(const std::exception_ptr& failure) {
  // An exception_ptr can only be examined by throwing it again, so the catch clauses do the type
  // test. The pointer must not be null.
  try {
    std::rethrow_exception(failure);
  } catch (const SocketException&) {
    return true;
  } catch (const TimeoutException&) {
    return true;
  } catch (...) {
    return false;
  }
}

std::int64_t momentMs(const models::Time at) { return models::unixMilliseconds(at); }

bool newestMomentFirst(const Moment& a, const Moment& b) { return a.at > b.at; }

}  // namespace

// Both parts must match, since the id of a received moment is chosen by its sender. The pointer
// leads into the account's list and may dangle once that list changes, so do not keep it across a
// co_await.
Moment* findMoment(models::SubAccount& account, const QString& id, const QString& author) {
  for (Moment& moment : account.moments) {
    if (moment.id == id && moment.author == author) return &moment;
  }
  return nullptr;
}

FriendPtr currentFriend(const models::SubAccount& account, const QString& sid) {
  for (const FriendPtr& contact : account.connectedFriends()) {
    if (contact->sid == sid) return contact;
  }
  return nullptr;
}

// Inverse of pointerOf: carries the address, key, hash and size over, and sets the fixed kind and
// type of a content blob.
MediaInfo pointerInfo(const models::MomentPointer& pointer) {
  MediaInfo info;
  info.kind = QStringLiteral("file");
  info.url = pointer.url;
  info.file_key = pointer.key;
  info.ct_sha256 = pointer.sha;
  info.ct_size = pointer.size;
  info.mime = QStringLiteral("application/json");
  return info;
}

models::MomentPointer pointerOf(const MediaInfo& blob) {
  return {.url = blob.url, .key = blob.file_key, .sha = blob.ct_sha256, .size = blob.ct_size};
}

MomentService::MomentService(std::unique_ptr<MomentPorts> ports, Clock& clock)
    : ports_(std::move(ports)), clock_(clock) {}

models::Time MomentService::now() const { return models::timeFromMilliseconds(clock_.nowMs()); }

// Replaces the account's moments, unseen count and notices with the stored ones. The shape is
// checked before anything is cleared, so a failed read leaves the account as it was.
QCoro::Task<void> MomentService::load(AccountPtr account) {
  models::MasterAccount& identity = account->master();
  std::optional<models::Json> stored;
  try {
    QCoro::Task<std::optional<models::Json>> reading =
        ports_->store().loadSideFile(SideFile::moments, identity.id, account->keys.uid, identity.localKey);
    stored = co_await std::move(reading);
    // Missing lists are allowed and read as empty below; a list of the wrong type counts as a
    // failed read, like an error from the store.
    if (stored && (!stored->is_object() || (stored->contains("items") && !(*stored)["items"].is_array()) ||
                   (stored->contains("notices") && !(*stored)["notices"].is_array()))) {
      throw StateError(QStringLiteral("the moments record is not an object of lists"));
    }
  } catch (...) {
    // Makes save refuse for this uid, so that a record that could not be read is not replaced by
    // the empty state in memory.
    loadFailed_.insert(account->keys.uid);
    relayLog(QStringLiteral("load moments failed: ") + logType(std::current_exception()));
    co_return;
  }
  // No record yet is not a failure: nothing is cleared and later saves go through.
  if (!stored) co_return;
  account->moments.clear();
  for (const models::Json& record : stored->value("items", models::Json::array())) {
    // Each record is parsed on its own, so one bad entry does not cost the others.
    try {
      account->moments.append(Moment::fromJson(record));
    } catch (...) {
      relayLog(QStringLiteral("bad moment record skipped: ") + logType(std::current_exception()));
    }
  }
  const models::Json unseen = stored->value("unseen", models::Json(0));
  // Anything but an integer becomes 0, and so does a negative count.
  account->unseen = unseen.is_number_integer() ? std::max<std::int64_t>(0, unseen.get<std::int64_t>()) : 0;
  account->notices.clear();
  for (const models::Json& record : stored->value("notices", models::Json::array())) {
    try {
      account->notices.append(models::MomentNotice::fromJson(record));
    } catch (...) {
      relayLog(QStringLiteral("bad moment notice skipped: ") + logType(std::current_exception()));
    }
  }
}

// Writes the whole record each time, not a change to it. The JSON is built before the first
// suspension, so it shows the account as it was at the call; changes made while the write runs
// need a save of their own. It throws on failure, which lets callers undo.
QCoro::Task<void> MomentService::save(AccountPtr account) {
  if (loadFailed_.contains(account->keys.uid)) throw momentRefusal(QStringLiteral("朋友圈记录读取失败"));
  models::Json items = models::Json::array();
  for (const Moment& moment : account->moments) items.push_back(Moment::toJson(moment));
  models::Json notices = models::Json::array();
  for (const models::MomentNotice& notice : account->notices) notices.push_back(models::MomentNotice::toJson(notice));
  const models::Json record{{"items", std::move(items)}, {"unseen", account->unseen}, {"notices", std::move(notices)}};
  models::MasterAccount& identity = account->master();
  QCoro::Task<void> saving = watchedWrite(
      ports_->store().saveSideFile(SideFile::moments, identity.id, account->keys.uid, identity.localKey, record),
      ports_->writeNote());
  co_await std::move(saving);
}

// For changes that stand in memory even when the write fails, such as fetch progress; the error is
// only logged. Use save where the caller must undo.
QCoro::Task<void> MomentService::saveQuietly(AccountPtr account) {
  try {
    co_await save(account);
  } catch (...) {
    relayLog(QStringLiteral("save moments failed: ") + logType(std::current_exception()));
  }
}

QList<FriendPtr> MomentService::publicViewers(const models::SubAccount& account) {
  QList<FriendPtr> viewers;
  for (const FriendPtr& contact : account.connectedFriends()) {
    if (!contact->demo && !blocker(*contact)) viewers.append(contact);
  }
  return viewers;
}

// Checks the input before any upload, then does each step only when the one before it succeeded. A
// failure up to the save leaves no moment in the account; from there on the moment exists, and
// missed viewers stay in unsent.
QCoro::Task<Moment> MomentService::publish(AccountPtr account, QList<MomentFile> files, bool isPublic, QString text,
                                           QList<FriendPtr> viewers) {
  // Replaces what the caller passed. The limit of 50 viewers below applies only to a picked
  // audience, and a public moment may have no viewers at all.
  if (isPublic) viewers = publicViewers(*account);
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty() && files.isEmpty()) throw momentRefusal(QStringLiteral("内容不能为空"));
  // size() counts UTF-16 units, so many emoji count as two or more towards the 2000.
  if (trimmed.size() > kMaxText) throw momentRefusal(QStringLiteral("文字不能超过 {p0} 字"), kMaxText);
  if (files.size() > kMaxMedia) throw momentRefusal(QStringLiteral("最多选 {p0} 个图片或视频"), kMaxMedia);
  if (!isPublic && (viewers.isEmpty() || viewers.size() > kMaxViewers))
    throw momentRefusal(QStringLiteral("请选择 1 到 {p0} 个好友"), kMaxViewers);

  Moment moment;
  moment.at = now();
  moment.id = uuidV7(momentMs(moment.at));
  // Filled to its final size up front, so each upload writes its own slot and the media keep the
  // order of the files whichever finishes first. It is shared because the upload tasks hold it
  // too.
  auto media = std::make_shared<QList<MediaInfo>>(files.size());
  QCoro::Task<void> uploading = runLimited(files.size(), kUploadWidth, [this, account, files, media](qsizetype i) {
    return uploadMedia(account, files[i], media, i);
  });
  // The content names each medium by what its upload returned, so all uploads must be done before
  // it is encoded.
  co_await std::move(uploading);

  const QByteArray content = models::encodeMomentContent(moment.id, momentMs(moment.at), trimmed, *media);
  QCoro::Task<MediaInfo> contentUpload =
      ports_->upload(account, content, QStringLiteral("application/json"), QStringLiteral("moment"),
                     UploadOptions{.moment = true, .thumbnail = false});
  const MediaInfo blob = co_await std::move(contentUpload);

  moment.author = account->sid();
  moment.pointer = pointerOf(blob);
  moment.outgoing = true;
  moment.text = trimmed;
  moment.media = *media;
  moment.fetched = true;
  for (const FriendPtr& viewer : viewers) moment.viewers.append(viewer->sid);
  // Each viewer starts as unsent and is saved that way before the first key goes out, so the
  // stored record shows who is still owed one if the run ends here.
  moment.unsent = moment.viewers;
  moment.isPublic = isPublic;
  account->moments.append(moment);
  // Nothing was sent yet when it fails; the blobs stay on the relay until they expire.
  co_await saveOrUndo(save(account), [&account, &moment] {
    account->moments.removeIf([&moment](const Moment& listed) { return listed.id == moment.id && listed.outgoing; });
  });
  ports_->notify();
  // Sent only after the save, so no viewer holds a key to a moment the author has no record of.
  // Failed sends do not fail the publish.
  co_await sendKeys(account, moment.id);
  // The local copy still lists each viewer as unsent; the one in the account has been updated by
  // sendKeys. The local one is returned only if the moment was removed meanwhile.
  const Moment* sent = findMoment(*account, moment.id, moment.author);
  co_return sent ? *sent : moment;
}

QCoro::Task<void> MomentService::uploadMedia(AccountPtr account, MomentFile file,
                                             std::shared_ptr<QList<MediaInfo>> uploaded, qsizetype index) {
  QCoro::Task<QByteArray> reading = file.reader();
  QByteArray bytes = co_await std::move(reading);
  std::optional<QByteArray> ciphertext;
  // The callback writes into this coroutine's own frame, so the upload must be awaited here before
  // the function ends. The ciphertext stays unset if the callback is not run, and then nothing is
  // cached.
  UploadOptions options{.moment = true,
                        .onUploaded = [&ciphertext](const QByteArray& ct) { ciphertext = ct; },
                        .path = file.path};
  QCoro::Task<MediaInfo> uploading = ports_->upload(account, std::move(bytes), file.mime, file.name, std::move(options));
  const MediaInfo media = co_await std::move(uploading);
  // The author shows its own media without downloading them.
  if (ciphertext) {
    QCoro::Task<QString> caching = ports_->store().saveBlob(account->master().id, media.url, *ciphertext);
    co_await std::move(caching);
  }
  (*uploaded)[index] = media;
}

// Can be called again at any time: it only goes through unsent, and does nothing for a moment that
// is gone from the list or not outgoing.
QCoro::Task<void> MomentService::sendKeys(AccountPtr account, QString momentId) {
  const Moment* moment = findMoment(*account, momentId, account->sid());
  if (!moment || !moment->outgoing) co_return;
  const QByteArray payload = models::encodeMomentKey(moment->id, momentMs(moment->at), moment->pointer);
  // A copy, because sendKey removes entries from unsent while the pass is still indexing the
  // targets.
  const QList<QString> targets = moment->unsent;
  // One flag for the whole pass. With 10 targets and a timeout on the second, sends already
  // running finish, the rest return at once, and those not reached stay in unsent for the next
  // pass.
  auto stop = std::make_shared<bool>(false);
  QCoro::Task<void> sending = runLimited(targets.size(), kSendWidth, [=, this](qsizetype i) {
    return sendKey(account, momentId, payload, targets[i], stop);
  });
  co_await std::move(sending);
  // One write after the pass instead of one per viewer.
  co_await saveQuietly(account);
  ports_->notify();
}

// A viewer leaves unsent in two cases: the key was sent, or the contact is no longer connected.
// After any other failure the viewer stays for a later pass.
QCoro::Task<void> MomentService::sendKey(AccountPtr account, QString momentId, QByteArray payload, QString sid,
                                         std::shared_ptr<bool> stop) {
  if (*stop) co_return;
  const auto dropUnsent = [&] {
    // Looked up on each call because the moment may have been removed while the send was waiting.
    if (Moment* moment = findMoment(*account, momentId, account->sid())) moment->unsent.removeAll(sid);
  };
  FriendPtr contact;
  for (const FriendPtr& listed : account->friends) {
    if (listed->sid == sid) {
      contact = listed;
      break;
    }
  }
  if (!contact || !contact->connected) {
    dropUnsent();  // given up: that viewer is no friend any more
    co_return;
  }
  std::exception_ptr failure;
  try {
    QCoro::Task<void> sending = ports_->sendSystem(account, contact, QStringLiteral("moment"), payload);
    co_await std::move(sending);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    dropUnsent();
    co_return;
  }
  relayLog(QStringLiteral("moment key to ") + logSid(sid) + QStringLiteral(" failed: ") + logType(failure));
  // Other errors concern this viewer alone, so the pass goes on to the next.
  if (momentSendUnreachable(failure)) *stop = true;
}

// Tries the payload as an action, then as a delete, then as a key. True means it was dealt with,
// even when it was dropped on purpose, as for a disconnected contact or a repeated key.
QCoro::Task<bool> MomentService::onKey(AccountPtr account, FriendPtr contact, Inbound inner) {
  const QByteArray& data = inner.payload;
  if (std::optional<models::MomentAction> action = models::decodeMomentAction(data))
    co_return co_await onAction(account, contact, *action);
  if (std::optional<QString> deleted = models::decodeMomentDelete(data))
    co_return co_await onDelete(account, contact, *deleted);
  const std::optional<models::MomentKey> key = models::decodeMomentKey(data);
  if (!key) {
    relayLog(QStringLiteral("  ignored: bad moment key"));
    co_return false;
  }
  // Nothing from someone who is not a current friend is kept.
  if (!currentFriend(*account, contact->sid)) {
    relayLog(QStringLiteral("  ignored: moment key from a disconnected contact"));
    co_return true;
  }
  // Re-sent keys, and keys of hidden moments, change nothing.
  if (findMoment(*account, key->id, contact->sid)) co_return true;
  Moment moment;
  // A sender whose clock runs ahead cannot keep a moment on top of the timeline: a time one hour
  // in the future becomes now, while a past time is kept.
  moment.at = models::timeFromMilliseconds(std::min<std::int64_t>(key->ts, clock_.nowMs()));
  // The author is the contact the message came from, never something read from the payload.
  moment.author = contact->sid;
  moment.id = key->id;
  moment.pointer = key->pointer;
  account->moments.append(moment);
  ++account->unseen;
  // The moment and the count are changed together, and a failed save takes both back.
  co_await persistOrUndo(save(account), [&account, &moment] {
    account->moments.removeIf([&moment](const Moment& listed) {
      return listed.id == moment.id && listed.author == moment.author;
    });
    --account->unseen;
  });
  ports_->notify();
  // Not awaited, so handling the message does not wait for downloads. If the fetch fails, refresh
  // picks the moment up again.
  startDetached(fetch(account, moment.id, moment.author), QStringLiteral("moment fetch"));
  co_return true;
}

// Starts the fetches side by side and returns when each has settled. Own moments are passed over,
// as publish already stored their content.
QCoro::Task<void> MomentService::refresh(AccountPtr account) {
  QList<Pending<>> running;
  for (const Moment& moment : account->moments) {
    if (!moment.gone && !moment.outgoing && (!moment.fetched || moment.mediaPending))
      running.append(Pending<>::of(fetch(account, moment.id, moment.author)));
  }
  for (const Pending<>& fetching : running) co_await fetching.settled();
}

// Runs the content step and then the media step, and either one returns at once if its part is
// done. That lets a moment with only its media missing resume there.
QCoro::Task<void> MomentService::fetch(AccountPtr account, QString momentId, QString author) {
  const Moment* moment = findMoment(*account, momentId, author);
  if (!moment || moment->gone || (moment->fetched && !moment->mediaPending)) co_return;
  const QString flight = account->keys.uid + QLatin1Char(' ') + momentId;
  // Nothing is awaited between this test and the insert, so on the one UI loop two calls cannot
  // both pass. The second call returns without waiting for the first.
  if (fetching_.contains(flight)) co_return;
  fetching_.insert(flight);
  try {
    co_await fetchContent(account, momentId, author);
    co_await fetchMedia(account, momentId, author);
  } catch (...) {
    // Caught here so that the flight is removed below after a failure too; otherwise this moment
    // could not be fetched again in this run.
    relayLog(QStringLiteral("moment fetch failed: ") + logType(std::current_exception()));
  }
  fetching_.remove(flight);
}

// Ends in one of three ways: content stored, moment marked gone, or an exception to fetch that
// leaves it unfetched for another try.
QCoro::Task<void> MomentService::fetchContent(AccountPtr account, QString momentId, QString author) {
  const Moment* before = findMoment(*account, momentId, author);
  if (!before || before->fetched) co_return;
  // The hash is checked before anything is decrypted; a mismatch fails here
  // and no media are fetched.
  bool expired = false;
  QByteArray plain;
  try {
    QCoro::Task<QByteArray> opening = ports_->openBlob(pointerInfo(before->pointer));
    plain = co_await std::move(opening);
  } catch (const BlobExpired&) {
    expired = true;
  }
  // The earlier pointer may be stale after the download, and the moment may have been deleted or
  // marked gone meanwhile.
  Moment* moment = findMoment(*account, momentId, author);
  if (!moment || moment->gone) co_return;
  if (expired) {
    // An expired blob will not come back, so the moment is closed for good. It never became
    // visible, so it also leaves the unseen count, which stops at 0.
    moment->gone = true;
    if (account->unseen > 0) --account->unseen;
    co_await saveQuietly(account);
    ports_->notify();
    co_return;
  }
  // The expected id is passed along with the data. Content that is refused marks the moment gone,
  // so it is not downloaded again.
  std::optional<models::MomentContent> content = models::decodeMomentContent(plain, momentId);
  if (!content) {
    relayLog(QStringLiteral("moment content rejected"));
    moment->gone = true;
    co_await saveQuietly(account);
    co_return;
  }
  moment->text = content->text;
  moment->media = content->media;
  moment->fetched = true;
  // Without media the moment is complete now, and fetchMedia returns at once. With media, the flag
  // stays set in the saved record until they have been dealt with.
  moment->mediaPending = !content->media.isEmpty();
  co_await saveQuietly(account);
  ports_->notify();
}

// Goes through the media one at a time; a failure is noted and the next item still gets its turn.
// mediaPending ends up true if at least one item should be tried again.
QCoro::Task<void> MomentService::fetchMedia(AccountPtr account, QString momentId, QString author) {
  const Moment* before = findMoment(*account, momentId, author);
  if (!before || before->gone || !before->mediaPending) co_return;
  // A copy, since the moment may be removed during the downloads and its list is still needed for
  // the clean-up below.
  const QList<MediaInfo> media = before->media;
  const bool cellular = co_await ports_->isCellular();
  bool pending = false;
  for (const MediaInfo& item : media) {
    // On a cellular connection a video that is not already here is put off and keeps the moment
    // pending, so a later refresh can load it. Pictures are fetched on either connection.
    if (cellular && item.kind == u"video") {
      QCoro::Task<bool> checking = ports_->hasMedia(account, item);
      if (!co_await std::move(checking)) {
        pending = true;
        continue;
      }
    }
    try {
      // The bytes are not used here. An expired item is passed over without setting pending, as
      // trying again would not help; other errors set it.
      QCoro::Task<QByteArray> opening = ports_->openMedia(account, item);
      co_await std::move(opening);
    } catch (const BlobExpired&) {
    } catch (...) {
      relayLog(QStringLiteral("moment media download failed: ") + logType(std::current_exception()));
      pending = true;
    }
  }
  Moment* moment = findMoment(*account, momentId, author);
  if (!moment || moment->gone) {
    // The moment went away while its media were loading, so what this pass may have cached is
    // deleted again.
    co_await deleteCachedMedia(account, media);
    co_return;
  }
  if (moment->mediaPending != pending) {
    moment->mediaPending = pending;
    co_await saveQuietly(account);
  }
  ports_->notify();
}

QCoro::Task<void> MomentService::deleteCachedMedia(AccountPtr account, QList<MediaInfo> media) {
  for (const MediaInfo& item : media) {
    QCoro::Task<void> deleting = ports_->deleteCachedBlobAt(account, item.url);
    co_await std::move(deleting);
  }
}

// Works on copies, so the result stays valid when the account changes. Moments of a contact who is
// no longer connected are left out but stay in the account, and show again if the contact
// reconnects.
QList<Moment> MomentService::timeline(const models::SubAccount& account) {
  QSet<QString> visible;
  for (const FriendPtr& contact : account.connectedFriends()) visible.insert(contact->sid);
  QList<Moment> shown;
  for (const Moment& moment : account.moments) {
    if (moment.fetched && !moment.gone && (moment.outgoing || visible.contains(moment.author)))
      shown.append(moment);
  }
  // Stable, so moments with equal times keep their stored order and do not swap places between
  // calls.
  std::ranges::stable_sort(shown, newestMomentFirst);
  return shown;
}

void MomentService::markSeen(AccountPtr account) {
  // Avoids a write and a notification each time the screen opens with nothing new.
  if (account->unseen == 0) return;
  account->unseen = 0;
  // Saved in the background because this function is not a coroutine; the count is already 0 in
  // memory when the screens are notified.
  startDetached(saveQuietly(account), QStringLiteral("save moments"));
  ports_->notify();
}

// Lets a caller that holds a copy of a moment ask whether the account still has it; the copy's own
// gone flag may be out of date.
bool MomentService::alive(const models::SubAccount& account, const Moment& moment) {
  return std::ranges::any_of(account.moments, [&moment](const Moment& listed) {
    return listed.id == moment.id && listed.author == moment.author && !listed.gone;
  });
}

}  // namespace velaro::app::moments
