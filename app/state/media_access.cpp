/*
 * Serves attachments from the blob cache or the network and turns their ciphertext into plaintext.
 * openMedia handles blobs up to a size limit in memory and sends larger ones through
 * openMediaFile, which decrypts into a folder made for that call. openMediaFile and cacheMediaFile
 * both fill the cache through fetchBlob. Overlapping calls for the same identity and URL meet in
 * two maps of pending work, one for downloads into memory and one for downloads into cache files.
 * A cached copy that fails to decrypt or check leads to one new download, and a second failure
 * reaches the caller.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <memory>

#include "media/background_transfers.h"
#include "media/safe_file_name.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "state/app_state.h"
#include "state/conversations/failure_scopes.h"
#include "store/private_temp.h"

// Opening attachments for the screens and services. Only ciphertext is
// cached, one file per URL in the identity's blob folder; plaintext lives in
// memory or in a fresh temporary folder. Concurrent opens of one blob share
// its download.
namespace velaro::app {
namespace {

// Above this much ciphertext an attachment is never held whole in memory.
constexpr qint64 kMaxInMemoryCtBytes = 33'554'432;

const QString kCorruptedLine = QStringLiteral("cached blob corrupted, downloading again");

// The identity's id is part of the key because each identity has its own blob folder: sub-accounts
// of one identity share a download, while two identities with the same URL each run their own.
QString downloadKey(const models::SubAccount& account, const MediaInfo& media) {
  return account.master().id + u' ' + media.url;
}

void removeFolder(const QString& folder) { QDir(folder).removeRecursively(); }

// Drops the map's entry once its work ended, unless a newer one took its key.
template <class T>
QCoro::Task<void> forgetWhenSettled(std::map<QString, Pending<T>>& running, QString key, Pending<T> pending) {
  co_await pending.settled();
  // The map can change during the wait, so the key is looked up again, and the entry goes only if
  // it is still the same Pending.
  if (const auto found = running.find(key); found != running.end() && found->second == pending) {
    running.erase(found);
  }
}

// The entry under the key, started by start when there is none.
template <class T, class Start>
Pending<T> shared(std::map<QString, Pending<T>>& running, const QString& key, Start start) {
  // Only a caller that finds no entry runs start. Later ones with the same key get the Pending
  // already listed, so they wait for the transfer in progress instead of beginning another.
  auto found = running.find(key);
  if (found == running.end()) {
    found = running.emplace(key, Pending<T>::of(start())).first;
    forgetWhenSettled(running, key, found->second);
  }
  return found->second;
}

// The strings, media and callback are taken by value so that the coroutine owns them while
// suspended; blobs is a reference and has to outlive the transfer.
QCoro::Task<void> downloadInto(BlobClient& blobs, MediaInfo media, QString cachePath,
                               BlobClient::StoredProgress onStored) {
  QCoro::Task<void> downloading =
      blobs.downloadToFile(media.url, media.ct_size, std::move(cachePath), std::move(onStored));
  co_await media::BackgroundTransfers::instance().run(std::move(downloading));
}

QByteArray readWhole(const QString& path) {
  QFile file(path);
  // A file that cannot be opened throws with its path and Qt's reason, because an empty array
  // would look like an empty attachment.
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
  }
  return file.readAll();
}

// The plaintext of a large attachment, read from its decrypted file.
QCoro::Task<QByteArray> openThroughFile(AppState& state, AccountPtr account, MediaInfo media) {
  const QString path = co_await state.openMediaFile(std::move(account), std::move(media));
  std::optional<QByteArray> bytes;
  std::exception_ptr failure;
  try {
    bytes = readWhole(path);
  } catch (...) {
    failure = std::current_exception();
  }
  // Runs after success and failure alike, which is why the exception is parked above. The path's
  // parent is the folder openMediaFile made for this one call, so no other attachment is lost with
  // it.
  removeFolder(QFileInfo(path).path());
  if (failure) std::rethrow_exception(failure);
  co_return std::move(*bytes);
}

// The cached ciphertext's plaintext; none when nothing usable is cached.
QCoro::Task<std::optional<QByteArray>> openCached(AppState& state, const QString& identity, MediaInfo media) {
  std::optional<QByteArray> cached = co_await state.store().loadBlob(identity, media.url);
  if (!cached) co_return std::nullopt;
  std::optional<QByteArray> plain;
  try {
    // Only FileTransferException marks the cached copy as unusable; other exceptions go on to the
    // caller. With no plaintext returned, openMedia downloads the blob and saves it again under
    // the same URL.
    plain = co_await state.fileTransfer().open(std::move(media), std::move(cached));
  } catch (const FileTransferException&) {
    relayLog(kCorruptedLine);
  }
  co_return plain;
}

// Downloads the blob into its cache file and, unless it joined a download
// already running, decrypts that file into the target while it grows; that
// decryption is what it returns.
QCoro::Task<std::shared_ptr<FileDecryption>> fetchDecrypting(AppState& state, AccountPtr account, MediaInfo media,
                                                             QString cachePath, QString target) {
  // Shared ownership, as both this coroutine and the progress callback held by the download use
  // the decryption.
  auto decryption = std::make_shared<FileDecryption>(media.file_key, std::move(target));
  const BlobClient::StoredProgress follow = [decryption](const QString& partPath, qint64 stored) {
    decryption->follow(partPath, stored);
  };
  // fetchBlob gives true only to the call that started the download. A call that joined never had
  // its callback attached, so its decryption saw no bytes; the null result tells decryptCacheFile
  // to open the finished file instead.
  if (co_await state.fetchBlob(std::move(account), std::move(media), std::move(cachePath), follow)) {
    co_return decryption;
  }
  co_return std::shared_ptr<FileDecryption>();
}

// Leaves the plaintext in the target, trying at most twice: once from the cache or a first
// download, and once more from a new download if the first ciphertext was damaged.
QCoro::Task<void> decryptCacheFile(AppState& state, AccountPtr account, MediaInfo media, QString target) {
  const QString cachePath = state.store().blobPath(account->master().id, media.url);
  std::shared_ptr<FileDecryption> downloaded;
  // Stands outside the try on purpose: a download that fails is not a damaged copy, so its
  // exception goes straight to the caller without a second attempt.
  if (!QFileInfo::exists(cachePath)) downloaded = co_await fetchDecrypting(state, account, media, cachePath, target);
  bool damaged = false;
  try {
    // A decryption that already followed the growing file only needs finishing. If the blob was
    // cached, the download was joined, or no progress had started it, the whole cache file is
    // decrypted here.
    if (downloaded && downloaded->started()) {
      co_await state.fileTransfer().finishOpening(*downloaded, media);
    } else {
      co_await state.fileTransfer().openToFile(media, cachePath, target);
    }
  } catch (const FileTransferException&) {
    // Only a flag is set, since C++ forbids co_await inside a handler and the second download has
    // to be awaited.
    damaged = true;
  }
  if (!damaged) co_return;
  relayLog(kCorruptedLine);
  // The damaged file goes before the new fetch, so the same bytes cannot be decrypted again. This
  // time no callback follows the download; the file is opened once complete.
  QFile::remove(cachePath);
  co_await state.fetchBlob(account, media, cachePath);
  std::exception_ptr failure;
  try {
    co_await state.fileTransfer().openToFile(std::move(media), cachePath, std::move(target));
  } catch (...) {
    failure = std::current_exception();
  }
  // A copy that failed twice is not kept for the next open to trip over.
  if (failure) {
    QFile::remove(cachePath);
    std::rethrow_exception(failure);
  }
}

}  // namespace

QCoro::Task<QByteArray> AppState::openMedia(AccountPtr account, MediaInfo media) {
  // The limit itself still counts as small: 33,554,432 bytes stay in memory, one byte more goes
  // through a file.
  if (media.ct_size > kMaxInMemoryCtBytes) co_return co_await openThroughFile(*this, account, std::move(media));
  const QString identity = account->master().id;
  std::optional<QByteArray> cachedPlain = co_await openCached(*this, identity, media);
  if (cachedPlain) co_return std::move(*cachedPlain);

  BlobClient& blobs = fileTransfer_->blobs();
  // Capturing by reference works because shared either calls the lambda before it returns or drops
  // it.
  const Pending<QByteArray> download = shared(mediaDownloads_, downloadKey(*account, media), [&blobs, &media] {
    return blobs.download(media.url, media.ct_size);
  });
  QByteArray ct = co_await download.result();
  // What overlapping callers share is the ciphertext; each decrypts it alone. Decryption comes
  // before saving, so bytes that fail to open are not written to the cache here.
  QByteArray plain = co_await fileTransfer_->open(media, ct);
  QCoro::Task<void> caching = discardResult(store_.saveBlob(identity, media.url, std::move(ct)));
  co_await logTypeOnFailure(std::move(caching), QStringLiteral("save blob failed: "));
  co_return plain;
}

QCoro::Task<QString> AppState::openMediaFile(AccountPtr account, MediaInfo media) {
  const QString folder = co_await newMediaTempDir();
  // The name comes with the attachment, and a raw one holding path separators could lead out of
  // the folder, hence safeFileName.
  const QString target = folder + u'/' + safeFileName(media.name);
  std::exception_ptr failure;
  try {
    co_await decryptCacheFile(*this, std::move(account), std::move(media), target);
    // Inside the try, so that a failure to restrict the file also removes the folder with its
    // plaintext.
    keepPrivate(target);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    removeFolder(folder);
    std::rethrow_exception(failure);
  }
  // On success the folder stays, and removing it is up to the caller, as openThroughFile does.
  co_return target;
}

// Returns whether this call started the download. The key is built from the identity and URL, as
// are the cache paths passed here, so a joining call finds the file at its own cachePath.
QCoro::Task<bool> AppState::fetchBlob(AccountPtr account, MediaInfo media, QString cachePath,
                                      BlobClient::StoredProgress onStored) {
  BlobClient& blobs = fileTransfer_->blobs();
  bool started = false;
  const Pending<> fetch = shared(blobFetches_, downloadKey(*account, media), [&] {
    // Set before the first suspension of this call, so started is settled by the time the result
    // is awaited. onStored is moved only when the lambda runs; for a joining call it is dropped
    // unused.
    started = true;
    return downloadInto(blobs, media, cachePath, std::move(onStored));
  });
  co_await fetch.result();
  co_return started;
}

// Yields the path of ciphertext that passed checkCtFile, without decrypting it for the caller. A
// bad cached file is replaced once; a bad download is removed as well, so the next call starts
// with a fetch.
QCoro::Task<QString> AppState::cacheMediaFile(AccountPtr account, MediaInfo media) {
  const QString path = store_.blobPath(account->master().id, media.url);
  if (QFileInfo::exists(path)) {
    if (co_await fileTransfer_->checkCtFile(media, path)) co_return path;
    relayLog(kCorruptedLine);
    QFile::remove(path);
  }
  co_await fetchBlob(account, media, path);
  if (co_await fileTransfer_->checkCtFile(media, path)) co_return path;
  QFile::remove(path);
  throw FileTransferException(tamperText());
}

QCoro::Task<bool> AppState::hasMedia(AccountPtr account, MediaInfo media) {
  co_return co_await store_.hasBlob(account->master().id, media.url);
}

QCoro::Task<std::optional<QByteArray>> AppState::autoOpenMedia(AccountPtr account, MediaInfo media) {
  const bool image = media.kind == u"image";
  if (!image && media.kind != u"audio") co_return std::nullopt;
  const bool cached = co_await hasMedia(account, media);
  // Cached audio needs nothing more, while a cached image is still opened for its bytes.
  if (cached && !image) co_return std::nullopt;
  // The download policy and network type are consulted only for uncached media, so a cached image
  // opens on a cellular network too.
  if (!cached && !media::shouldAutoDownload(media, co_await isCellular())) co_return std::nullopt;
  relayLog(QStringLiteral("auto download %1 %2 B cached=%3")
               .arg(media.kind)
               .arg(media.ct_size)
               .arg(cached ? QStringLiteral("true") : QStringLiteral("false")));
  QByteArray bytes = co_await openMedia(std::move(account), std::move(media));
  // Audio was opened just to fill the cache, so its plaintext is dropped.
  if (!image) co_return std::nullopt;
  co_return bytes;
}

QCoro::Task<QString> AppState::newMediaTempDir() {
  // Plaintext goes in here: for the user's eyes only.
  QCoro::Task<QString> making = appTempFolder(QStringLiteral("media"));
  const QString media = co_await std::move(making);
  // The random number separates calls made in the same millisecond. With a clock at 5 ms and a
  // random 42, the folder is named 5000_42.
  const QString folder = QStringLiteral("%1/%2_%3")
                             .arg(media)
                             .arg(clock_.nowMs() * 1000)
                             .arg(QRandomGenerator::system()->generate());
  makePrivateFolder(folder);
  co_return folder;
}

QCoro::Task<bool> AppState::isCellular() { co_return co_await media::isCellularNetwork(connectionKinds_); }

QCoro::Task<AppState::ClearableCache> AppState::clearableFileCache() {
  ClearableCache cache;
  if (!master_) co_return cache;
  const QDir folder(store_.blobDir(master_->id));
  // Hidden and system entries are listed so that the total misses no file, while links are left
  // out. On Unix the system filter also brings in sockets and pipes, which the isFile test below
  // drops.
  const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System);
  for (const QFileInfo& file : files) {
    if (!file.isFile()) continue;
    cache.bytes += file.size();
    cache.paths.append(file.filePath());
  }
  co_return cache;
}

QCoro::Task<qint64> AppState::clearFileCache() {
  const ClearableCache cache = co_await clearableFileCache();
  qint64 freed = 0;
  for (const QString& path : cache.paths) {
    // The size is read before removal, as a missing file would report 0. Only removed files count:
    // of 100 B and 50 B, with the second one locked, 100 is returned.
    const qint64 length = QFileInfo(path).size();
    if (QFile::remove(path)) freed += length;
  }
  relayLog(QStringLiteral("cleared file cache: %1 B").arg(freed));
  co_return freed;
}

}  // namespace velaro::app
