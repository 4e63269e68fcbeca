/*
 * Turns plain files into encrypted blobs with a MediaInfo that describes them, and turns such
 * blobs back into plaintext. upload() takes bytes, collects size, duration and thumbnail, encrypts
 * under a new key and uploads; uploadEncrypted() starts from a file encrypted beforehand and needs
 * the source only for those facts. The MediaInfo carries the URL, key and digest that the opening
 * methods later draw on. Failed thumbnails and probes are logged and passed over, whereas failures
 * to encrypt, upload or decrypt reach the caller.
 */
#include "media/file_transfer.h"

#include <QFile>
#include <exception>
#include <functional>

#include "bindings/files.h"
#include "bindings/media.h"
#include "bindings/storage.h"
#include "l10n/localisation.h"
#include "media/blob_urls.h"
#include "media/image_size.h"
#include "media/media_kinds.h"
#include "runtime/log.h"

namespace velaro::app {
namespace {

constexpr qint64 kMaxThumbBytes = 16'384;
constexpr qint64 kMaxThumbSourceBytes = 33'554'432;

const QString kTooLarge = QStringLiteral("文件不能超过 200 MB");

// The SID's device key seed, or the refusal for a SID not registered yet.
const SecretBytes& deviceSeedOf(const models::SubAccount& account) {
  const auto& device = account.device();
  if (!device) throw FileTransferException(t(QStringLiteral("账号还没有注册到中继")));
  return device->dk_seed;
}

void logSkipped(const char* what, const std::exception_ptr& failure) {
  relayLog(QLatin1String(what) + logErr(failure));
}

// A decryption's failure, logged, as the tamper text that the user sees.
QCoro::Task<void> tamperOnFailure(std::function<QCoro::Task<std::uint64_t>()> decrypt) {
  std::exception_ptr failure;
  try {
    co_await decrypt();
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  relayLog(QStringLiteral("decrypt file failed: ") + logErr(failure));
  // Whatever went wrong, a read error included, the user sees the same text; the cause is in the
  // log alone.
  throw FileTransferException(tamperText());
}

}  // namespace

QString tamperText() { return t(QStringLiteral("文件校验失败，可能已被篡改")); }

// Compares to the end even after a difference, so the time taken does not tell where the bytes
// differ. Only unequal lengths return early, and two empty arrays are equal.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

FileTransfer::FileTransfer(BlobClient& blobs, VideoProber& prober) : blobs_(blobs), prober_(prober) {}

void FileTransfer::addFacts(MediaInfo& media, Facts facts, qint64 callerDurationMs) {
  media.width = facts.width;
  media.height = facts.height;
  // 0 means that the caller gave no duration: 0 with a probed 9,500 gives 9,500, while 9,800 from
  // the caller wins.
  media.duration_ms = callerDurationMs != 0 ? callerDurationMs : facts.durationMs;
  media.thumb = std::move(facts.thumb);
}

QCoro::Task<std::optional<Thumbnail>> FileTransfer::thumbnail(QByteArray image) {
  std::exception_ptr failure;
  try {
    AppArgs<wire::api::MakeThumbnail> args{.image = std::move(image)};
    Thumbnail made = co_await makeThumbnail(args);
    // A thumbnail above 16,384 bytes is dropped, not made smaller; one of exactly that size is
    // kept.
    if (made.jpeg.isEmpty() || made.jpeg.size() > kMaxThumbBytes) co_return std::nullopt;
    relayLog(QStringLiteral("thumbnail %1 B for %2x%3").arg(made.jpeg.size()).arg(made.width).arg(made.height));
    co_return made;
  } catch (...) {
    failure = std::current_exception();
  }
  logSkipped("thumbnail skipped: ", failure);
  co_return std::nullopt;
}

QCoro::Task<FileTransfer::Facts> FileTransfer::imageFacts(QByteArray image, bool withThumbnail) {
  Facts facts;
  if (withThumbnail) {
    // Passed as a copy, because imageSize below still needs the bytes when no thumbnail comes
    // back.
    if (std::optional<Thumbnail> made = co_await thumbnail(image)) {
      facts.thumb = std::move(made->jpeg);
      facts.width = made->width;
      facts.height = made->height;
      co_return facts;
    }
  }
  const QSize size = imageSize(image);
  facts.width = size.width();
  facts.height = size.height();
  co_return facts;
}

QCoro::Task<FileTransfer::Facts> FileTransfer::videoFacts(std::optional<VideoInfo> probed, bool withThumbnail) {
  Facts facts;
  if (!probed) co_return facts;
  facts.width = probed->width;
  facts.height = probed->height;
  facts.durationMs = probed->durationMs;
  if (withThumbnail && probed->frame) {
    // Only the JPEG is taken. The frame may be scaled down, as FfmpegVideoProber does to 512
    // pixels, so width and height stay those of the video.
    if (std::optional<Thumbnail> made = co_await thumbnail(*probed->frame)) facts.thumb = std::move(made->jpeg);
  }
  co_return facts;
}

// Gives none instead of failing, so a video that cannot be probed is still uploaded, just without
// the probed facts.
QCoro::Task<std::optional<VideoInfo>> FileTransfer::probe(QString path) {
  std::exception_ptr failure;
  try {
    co_return co_await prober_.probe(path);
  } catch (...) {
    failure = std::current_exception();
  }
  logSkipped("video probe skipped: ", failure);
  co_return std::nullopt;
}

QCoro::Task<std::optional<VideoInfo>> FileTransfer::probeBytes(QByteArray bytes, QString mime, QString name) {
  std::exception_ptr failure;
  try {
    co_return co_await probeVideoBytes(prober_, std::move(bytes), QStringLiteral("probe_"), probeExtension(name, mime));
  } catch (...) {
    failure = std::current_exception();
  }
  logSkipped("video probe skipped: ", failure);
  co_return std::nullopt;
}

QCoro::Task<MediaInfo> FileTransfer::upload(const models::SubAccount& account, QByteArray bytes, QString mime,
                                            QString name, UploadOptions options) {
  // The limit is on the plaintext, and it is checked before anything is probed, encrypted or sent.
  if (bytes.size() > kMaxPlainFileBytes) throw FileTransferException(kTooLarge);
  const QString sid = account.sid();
  // Copied before the first co_await: the account is a reference that this coroutine does not keep
  // alive, and the seed is needed after several awaits.
  const SecretBytes seed = SecretBytes::copyOf(deviceSeedOf(account).view());

  const QString kind = mediaKind(mime);
  Facts facts;
  if (kind == QLatin1String("image")) {
    facts = co_await imageFacts(bytes, options.thumbnail);
  } else if (kind == QLatin1String("video")) {
    std::optional<VideoInfo> probed;
    if (options.path.isEmpty()) {
      probed = co_await probeBytes(bytes, mime, name);
    } else {
      probed = co_await probe(options.path);
    }
    facts = co_await videoFacts(std::move(probed), true);
  }

  QByteArray key = randomKey();
  // The key is copied here, as it moves into the MediaInfo after the upload.
  AppArgs<wire::api::EncryptFile> sealArgs{.key = key, .plaintext = bytes};
  EncryptedFile sealed = co_await encryptFile(sealArgs);
  BlobPayload payload{sealed.ct, sealed.ct_sha256, bytes.size()};
  BlobUpload uploaded;
  if (options.moment) {
    uploaded = co_await blobs_.uploadMoment(sid, seed, std::move(payload), options.onProgress);
  } else {
    uploaded = co_await blobs_.upload(sid, seed, std::move(payload), options.onProgress);
  }
  // Runs only after the upload succeeded, with the same ciphertext that open() accepts as
  // cachedCt.
  if (options.onUploaded) options.onUploaded(sealed.ct);

  MediaInfo media;
  media.kind = kind;
  media.url = uploaded.downloadUrl;
  media.file_key = std::move(key);
  media.ct_sha256 = sealed.ct_sha256;
  // Size of the ciphertext, which open() gives to the download; size below is that of the
  // plaintext.
  media.ct_size = sealed.ct.size();
  media.name = std::move(name);
  media.mime = std::move(mime);
  media.size = bytes.size();
  addFacts(media, std::move(facts), options.durationMs);
  media.expires = uploaded.expiresAt;
  co_return media;
}

QCoro::Task<MediaInfo> FileTransfer::uploadEncrypted(const models::SubAccount& account, EncryptedUpload file,
                                                     EncryptedUploadOptions options) {
  if (file.size > kMaxPlainFileBytes) throw FileTransferException(kTooLarge);
  const QString sid = account.sid();
  const SecretBytes seed = SecretBytes::copyOf(deviceSeedOf(account).view());

  const QString kind = mediaKind(file.mime);
  Facts facts;
  // The image is read whole into memory, so one above 33,554,432 bytes, say 40,000,000, is
  // uploaded without width, height or thumbnail.
  if (!file.sourcePath.isEmpty() && kind == QLatin1String("image") && file.size <= kMaxThumbSourceBytes) {
    QFile source(file.sourcePath);
    if (source.open(QIODevice::ReadOnly)) {
      QByteArray image = source.readAll();
      facts = co_await imageFacts(std::move(image), options.thumbnail);
    } else {
      // An unreadable source costs only the facts; the ciphertext is a file of its own.
      relayLog(QStringLiteral("thumbnail skipped: ") + source.errorString());
    }
  } else if (!file.sourcePath.isEmpty() && kind == QLatin1String("video")) {
    std::optional<VideoInfo> probed = co_await probe(file.sourcePath);
    facts = co_await videoFacts(std::move(probed), options.thumbnail);
  }

  // ctSha256 is copied, not moved, since the MediaInfo takes it afterwards.
  BlobFile blobFile{file.ctPath, file.ctSha256, file.ctSize, file.size};
  const BlobUpload uploaded =
      co_await blobs_.uploadFile(sid, seed, std::move(blobFile), options.cancelled, options.onProgress);

  MediaInfo media;
  media.kind = kind;
  media.url = uploaded.downloadUrl;
  media.file_key = std::move(file.fileKey);
  media.ct_sha256 = std::move(file.ctSha256);
  media.ct_size = file.ctSize;
  media.name = std::move(file.name);
  media.mime = std::move(file.mime);
  media.size = file.size;
  addFacts(media, std::move(facts), options.durationMs);
  media.expires = uploaded.expiresAt;
  co_return media;
}

QCoro::Task<QByteArray> FileTransfer::open(MediaInfo media, std::optional<QByteArray> cachedCt) {
  QByteArray ct;
  if (cachedCt) {
    ct = std::move(*cachedCt);
  } else {
    ct = co_await blobs_.download(media.url, media.ct_size);
  }
  const QByteArray digest = sha256({.data = ct});
  // Checked for a cached copy as well as for a download, and before the key is used.
  if (!sameBytes(digest, media.ct_sha256)) throw FileTransferException(tamperText());
  AppArgs<wire::api::DecryptFile> args{.key = media.file_key, .ciphertext = ct};
  co_return co_await decryptFile(args);
}

QCoro::Task<void> FileTransfer::openToFile(MediaInfo media, QString ctPath, QString targetPath) {
  // This method compares no digest itself; it hands the expected one to decryptFileTo.
  AppArgs<wire::api::DecryptFileTo> args{
      .key = media.file_key, .src_path = ctPath, .dst_path = targetPath, .ct_sha256 = media.ct_sha256};
  // Made before the co_await: GCC 12 destroys a temporary inside one twice.
  QCoro::Task<void> decrypting = tamperOnFailure([args] { return decryptFileTo(args); });
  co_await std::move(decrypting);
}

QCoro::Task<void> FileTransfer::finishOpening(FileDecryption& decryption, MediaInfo media) {
  // decryption is captured by reference, so the caller must keep it alive until this task is done;
  // the digest is copied.
  QCoro::Task<void> finishing =
      tamperOnFailure([&decryption, digest = media.ct_sha256] { return decryption.finish(digest); });
  co_await std::move(finishing);
}

QCoro::Task<bool> FileTransfer::checkCtFile(MediaInfo media, QString ctPath) {
  try {
    AppArgs<wire::api::Sha256File> args{.path = ctPath};
    const QByteArray digest = co_await sha256File(args);
    co_return sameBytes(digest, media.ct_sha256);
  } catch (...) {
  }
  // Reached when the file could not be hashed, so false means no usable copy rather than proof of
  // a wrong digest.
  co_return false;
}

QCoro::Task<void> FileTransfer::deleteBlob(const models::SubAccount& account, QString downloadUrl) {
  const QString sid = account.sid();
  const SecretBytes seed = SecretBytes::copyOf(deviceSeedOf(account).view());
  const std::optional<QString> id = blobIdOfUrl(downloadUrl);
  // Refused before any request; a URL ending in "/blobs/abc" names the id "abc".
  if (!id) throw FileTransferException(QStringLiteral("not a blob URL"));
  co_await blobs_.deleteBlob(sid, seed, *id);
}

}  // namespace velaro::app
