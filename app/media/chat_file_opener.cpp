/*
 * Passes a decrypted file to the system's opener and, when that fails, names the viewer or save
 * offer to show instead. Both openBytes and openAt first ask agreed(), which settles whether the
 * user must confirm, and end in handOn(), which calls the opener and turns its result into a
 * fallback. openBytes adds a private copy in between: it sweeps old copies, makes a folder for
 * this open and removes it again when the opener did not take the file. openAt works on the path
 * it is given and writes nothing.
 */
#include "media/chat_file_opener.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QUrl>

#include "media/safe_file_name.h"
#include "runtime/log.h"
#include "store/file_error.h"
#include "store/private_temp.h"
#include "store/store_folders.h"

namespace velaro::app::media {
namespace {

const QSet<QString> kTextExtensions{"txt", "md",  "markdown", "csv", "tsv", "json", "log", "xml",
                                    "yaml", "yml", "ini",     "conf", "cfg", "srt", "vtt"};

const QSet<QString> kExecutableExtensions{
    "exe", "msi", "bat", "cmd", "com", "scr", "pif", "ps1", "psm1", "vbs", "vbe", "js", "jse", "wsf", "wsh",
    "hta", "cpl", "jar", "lnk", "reg", "sh", "bash", "zsh", "csh", "ksh", "fish", "run", "bin", "appimage",
    "desktop", "deb", "rpm", "flatpakref", "snap", "py", "pyw", "pl", "rb", "php", "command", "app", "apk",
    "dmg", "pkg", "msix", "appx", "elf", "so", "out"};

const QSet<QString> kExecutableMimeTypes{"application/x-executable",
                                         "application/x-sharedlib",
                                         "application/x-pie-executable",
                                         "application/x-msdownload",
                                         "application/x-msdos-program",
                                         "application/vnd.microsoft.portable-executable",
                                         "application/x-sh",
                                         "application/x-shellscript",
                                         "application/x-desktop",
                                         "application/java-archive",
                                         "application/x-python",
                                         "text/x-python",
                                         "text/x-shellscript",
                                         "application/vnd.debian.binary-package",
                                         "application/x-rpm",
                                         "application/vnd.appimage"};

const char* kindName(OpenResult::Kind kind) {
  switch (kind) {
    case OpenResult::Kind::done:
      return "done";
    case OpenResult::Kind::noApp:
      return "noApp";
    case OpenResult::Kind::error:
      break;
  }
  return "error";
}

}  // namespace

bool isTextFile(const MediaInfo& media) {
  // startsWith lets parameters through, as in "text/plain; charset=utf-8"; the extension alone is
  // enough as well.
  return kTextExtensions.contains(fileExtension(media.name)) || media.mime.startsWith(u"text/plain");
}

bool isPdfFile(const MediaInfo& media) {
  return fileExtension(media.name) == u"pdf" || media.mime == u"application/pdf";
}

bool isExecutableFile(const MediaInfo& media) {
  // Either sign is enough: "notes.txt" sent as application/x-sh counts as executable, and so does
  // "run.sh" sent as text/plain.
  return kExecutableExtensions.contains(fileExtension(media.name)) ||
         kExecutableMimeTypes.contains(media.mime.toLower());
}

std::optional<QString> openerMimeType(const MediaInfo& media) {
  // The type is only a substitute for an extension: "report.pdf" gives none whatever its type,
  // "report" with application/pdf gives that type.
  if (!fileExtension(media.name).isEmpty() || media.mime.isEmpty() || media.mime == u"application/octet-stream") {
    return std::nullopt;
  }
  return media.mime;
}

QCoro::Task<OpenResult> desktopFileOpener(QString path, std::optional<QString>) {
  // openUrl tells only success or failure, so any failure counts as noApp; the MIME type has no
  // use here.
  const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  co_return OpenResult{opened ? OpenResult::Kind::done : OpenResult::Kind::noApp, {}};
}

ChatFileOpener::ChatFileOpener(Clock& clock, std::function<QCoro::Task<QString>()> tempBase, SystemFileOpener opener)
    : clock_(clock), tempBase_(std::move(tempBase)), opener_(std::move(opener)) {}

QCoro::Task<QString> ChatFileOpener::openFolder() {
  const QString base = co_await tempBase_();
  co_return base + QStringLiteral("/file_open");
}

void ChatFileOpener::dropOldCopies(const QString& folder) const {
  // With the clock at 1,000,000 ms the cut-off is 400,000: an entry changed at exactly that time
  // stays, an older one goes.
  const QDateTime cutOff = QDateTime::fromMSecsSinceEpoch(clock_.nowMs() - kOpenCopyKeepMs);
  for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
    if (entry.lastModified() >= cutOff) continue;
    try {
      // isDir() is also true for a link to a folder; the second test sends such a link to
      // removeFile instead.
      if (entry.isDir() && !entry.isSymLink()) {
        removeFolder(entry.filePath());
      } else {
        removeFile(entry.filePath());
      }
    } catch (const std::exception&) {
      // Left for the next open.
    }
  }
}

QCoro::Task<bool> ChatFileOpener::agreed(const MediaInfo& media, const ConfirmOpen& confirm, bool voiceClip) {
  std::optional<OpenRisk> risk;
  // Tested first, so an executable sent as a voice clip raises one question, the one about
  // executables.
  if (isExecutableFile(media)) {
    risk = OpenRisk::executable;
  } else if (voiceClip) {
    risk = OpenRisk::unplayableVoice;
  }
  if (!risk) co_return true;
  if (!confirm) co_return false;
  co_return co_await confirm(*risk);
}

QCoro::Task<OpenFallback> ChatFileOpener::handOn(QString path, const MediaInfo& media) {
  OpenResult result;
  try {
    result = co_await opener_(path, openerMimeType(media));
  } catch (const std::exception& failure) {
    // The opener's exception becomes an ordinary result, so the caller still gets a fallback and
    // openBytes still reaches its clean-up.
    result = OpenResult{OpenResult::Kind::error, QString::fromUtf8(failure.what())};
  }
  // Only the extension is logged, not the file's name or path.
  relayLog(QStringLiteral("open file %1 -> %2").arg(fileExtension(media.name), kindName(result.kind)));
  if (result.kind == OpenResult::Kind::done) co_return OpenFallback::none;
  // PDF comes before text: "a.pdf" labelled text/plain goes to the PDF viewer.
  if (isPdfFile(media)) co_return OpenFallback::pdfViewer;
  if (isTextFile(media)) co_return OpenFallback::textViewer;
  co_return OpenFallback::saveOffer;
}

QCoro::Task<OpenFallback> ChatFileOpener::openBytes(QByteArray bytes, MediaInfo media, ConfirmOpen confirm,
                                                    bool voiceClip) {
  // Named tasks: GCC 12 mishandles temporaries inside co_await (design notes).
  QCoro::Task<bool> asking = agreed(media, confirm, voiceClip);
  // A refusal ends here, before any plaintext is written to disk.
  if (!co_await std::move(asking)) co_return OpenFallback::declined;
  const QString folder = co_await openFolder();
  if (pathExists(folder)) dropOldCopies(folder);
  // Milliseconds times 1,000, then a random number from 0 to 1,073,741,823, which tells apart
  // opens made within one millisecond.
  const QString own = QStringLiteral("%1/%2_%3")
                          .arg(folder)
                          .arg(clock_.nowMs() * 1'000)
                          .arg(QRandomGenerator::global()->bounded(1 << 30));
  makePrivateFolder(own);
  const QString path = own + QLatin1Char('/') + safeFileName(media.name);
  writePrivateFile(path, bytes);
  // handOn takes media by reference; it stays valid because this coroutine's frame holds it until
  // the task is done.
  QCoro::Task<OpenFallback> handing = handOn(path, media);
  const OpenFallback fallback = co_await std::move(handing);
  // The other application reads the copy later; nothing else needs it.
  if (fallback != OpenFallback::none) removeFolder(own);
  co_return fallback;
}

QCoro::Task<OpenFallback> ChatFileOpener::openAt(QString path, MediaInfo media, ConfirmOpen confirm, bool voiceClip) {
  QCoro::Task<bool> asking = agreed(media, confirm, voiceClip);
  if (!co_await std::move(asking)) co_return OpenFallback::declined;
  QCoro::Task<OpenFallback> handing = handOn(std::move(path), media);
  co_return co_await std::move(handing);
}

}  // namespace velaro::app::media
