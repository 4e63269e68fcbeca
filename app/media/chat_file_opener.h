#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "bindings/messaging_records.h"
#include "runtime/clock.h"

// Hands decrypted chat files to the application the system associates with
// them. Each open writes its plaintext copy into a folder of its own below
// "file_open" in the app's temporary folder, readable by the user only; a
// copy is kept for 10 minutes for the other application to read and swept by
// the first open after that, and the whole folder at start-up. A file of an
// executable type is never handed on without the user's confirmation, nor is
// a voice clip the player could not play.
//
// Main thread only; the clock outlives it.
namespace velaro::app::media {

inline constexpr qint64 kOpenCopyKeepMs = 600'000;

bool isTextFile(const MediaInfo& media);
bool isPdfFile(const MediaInfo& media);
// Programs, scripts, installers and launchers, by extension or MIME type.
bool isExecutableFile(const MediaInfo& media);
// The MIME type given to the opener: none when the name has an extension
// or the type says nothing.
std::optional<QString> openerMimeType(const MediaInfo& media);

struct OpenResult {
  enum class Kind { done, noApp, error };
  Kind kind = Kind::done;
  QString message;
};
using SystemFileOpener = std::function<QCoro::Task<OpenResult>(QString path, std::optional<QString> mime)>;
// The desktop's opener (xdg-open and its kin, through Qt).
QCoro::Task<OpenResult> desktopFileOpener(QString path, std::optional<QString> mime);

// Why the user must agree before a file is handed on.
enum class OpenRisk { executable, unplayableVoice };
using ConfirmOpen = std::function<QCoro::Task<bool>(OpenRisk risk)>;

// What the caller shows when the system did not open the file.
enum class OpenFallback { none, pdfViewer, textViewer, saveOffer, declined };

class ChatFileOpener {
 public:
  ChatFileOpener(Clock& clock, std::function<QCoro::Task<QString>()> tempBase, SystemFileOpener opener);

  // Plaintext bytes of a received file; confirm is asked for risky files
  // (none counts as no). A copy not opened is removed at once.
  QCoro::Task<OpenFallback> openBytes(QByteArray bytes, MediaInfo media, ConfirmOpen confirm, bool voiceClip = false);
  // A plaintext file that exists already (the caller's, left in place).
  QCoro::Task<OpenFallback> openAt(QString path, MediaInfo media, ConfirmOpen confirm, bool voiceClip = false);

  QCoro::Task<QString> openFolder();

 private:
  QCoro::Task<bool> agreed(const MediaInfo& media, const ConfirmOpen& confirm, bool voiceClip);
  QCoro::Task<OpenFallback> handOn(QString path, const MediaInfo& media);
  void dropOldCopies(const QString& folder) const;

  Clock& clock_;
  std::function<QCoro::Task<QString>()> tempBase_;
  SystemFileOpener opener_;
};

}  // namespace velaro::app::media
