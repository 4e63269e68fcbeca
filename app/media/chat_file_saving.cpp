/*
 * Saves a file or bytes by way of a ".part" file beside the chosen target, which then takes the
 * target's name in one rename. saveFileAs and saveBytesAs share that last step in replaceWith, and
 * downloadChatMedia wraps saveFileAs for a decrypted copy that must be deleted afterwards. A false
 * result means the user cancelled; failures are thrown as exceptions.
 */
#include "media/chat_file_saving.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <exception>

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "store/file_error.h"
#include "store/store_folders.h"

namespace velaro::app::media {

namespace {

// rename(2) replaces the old file in one step: a failure leaves it as it was.
void replaceWith(const QString& part, const QString& target) {
  if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
    QFile::remove(part);
    throw FileError(QStringLiteral("rename"), target, QStringLiteral("the file could not be replaced"));
  }
}

}  // namespace

QCoro::Task<bool> saveFileAs(QString file, QString name, SaveTargetPicker pick) {
  const std::optional<QString> target = co_await pick(std::move(name));
  if (!target) co_return false;
  // Beside the target, "a.pdf" becoming "a.pdf.part", since rename(2) cannot move a file to
  // another file system.
  const QString part = *target + QStringLiteral(".part");
  // QFile::copy refuses an existing destination, so a leftover part would make the copy fail.
  QFile::remove(part);
  if (!QFile::copy(file, part)) throw FileError(QStringLiteral("copy"), *target, QStringLiteral("the copy failed"));
  replaceWith(part, *target);
  co_return true;
}

QCoro::Task<bool> saveBytesAs(QByteArray bytes, QString name, SaveTargetPicker pick) {
  const std::optional<QString> target = co_await pick(std::move(name));
  if (!target) co_return false;
  const QString part = *target + QStringLiteral(".part");
  QFile out(part);
  // Written data may still sit in QFile's buffer; flush() can bring a full disk to light before
  // the old file is replaced.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush()) {
    out.close();
    QFile::remove(part);
    throw FileError(QStringLiteral("write"), *target, QStringLiteral("the file could not be written"));
  }
  out.close();
  replaceWith(part, *target);
  co_return true;
}

std::optional<QString> saveOutcome(bool saved, const std::exception_ptr& failure) {
  if (failure) return t(QStringLiteral("保存失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}});
  if (saved) return t(QStringLiteral("已保存"));
  return std::nullopt;
}

QCoro::Task<bool> downloadChatMedia(std::function<QCoro::Task<QString>()> getFile, QString name,
                                    SaveTargetPicker pick) {
  // Outside the try: when this throws, no path is known whose folder could be deleted.
  const QString file = co_await getFile();
  std::exception_ptr failure;
  bool saved = false;
  try {
    QCoro::Task<bool> saving = saveFileAs(file, std::move(name), std::move(pick));
    saved = co_await std::move(saving);
  } catch (...) {
    // Held back until the folder is deleted, then rethrown.
    failure = std::current_exception();
  }
  try {
    removeFolder(QFileInfo(file).absolutePath());
  } catch (const std::exception&) {
    // A decrypted copy left behind is swept with the temporary folder.
  }
  if (failure) std::rethrow_exception(failure);
  co_return saved;
}

}  // namespace velaro::app::media
