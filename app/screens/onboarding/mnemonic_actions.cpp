/*
 * Copies recovery words to the clipboard or saves them as a PNG. save() starts saveTask(), which
 * draws the image, asks for a path, writes the file and reports the result, while saving_ holds
 * off a second run.
 */
#include "screens/onboarding/mnemonic_actions.h"

#include <QPointer>
#include <QSaveFile>

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "screens/onboarding/mnemonic_image.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// The steps run in this order and stop at the first failure. Permissions are set before the bytes
// go in, so the words are not written under wider ones. If commit() is not reached, QSaveFile
// discards the temporary file.
void writeWhole(const QString& path, const QByteArray& bytes) {
  // Through a temporary file: a failed write leaves an older file whole.
  QSaveFile file(path);
  // The 24 words: readable by the user only.
  if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      file.write(bytes) != bytes.size() || !file.commit()) {
    throw StateError(file.errorString());
  }
}

}  // namespace

MnemonicActions::MnemonicActions(QStringList words, QString note, UiHost& ui, Clipboard& clipboard,
                                 SaveFileDialog& dialog, QObject* parent)
    : QObject(parent), words_(std::move(words)), note_(std::move(note)), ui_(ui), clipboard_(clipboard), dialog_(dialog) {}

void MnemonicActions::setSaving(bool saving) {
  saving_ = saving;
  emit savingChanged();
}

void MnemonicActions::copy() {
  clipboard_.setText(words_.join(QLatin1Char(' ')));
  showSnack(ui_, QStringLiteral("已复制助记词，请妥善保存"));
}

void MnemonicActions::save() { startDetached(saveTask(), QStringLiteral("saving the recovery words")); }

QCoro::Task<void> MnemonicActions::saveTask() {
  if (saving_) co_return;
  QPointer<MnemonicActions> alive(this);
  setSaving(true);
  // This object may be gone once the dialog returns, so the host is held in a local.
  UiHost& ui = ui_;
  std::exception_ptr failure;
  try {
    // Drawn before the dialog opens, while words_ and note_ are sure to exist; after the wait only
    // the finished bytes are needed.
    const QByteArray png = renderMnemonicImage(words_, note_);
    const std::optional<QString> path = co_await dialog_.chooseFile(QStringLiteral("sorvani-mnemonic.png"));
    // No path means no file was chosen: nothing is written and no notice appears.
    if (path) {
      writeWhole(*path, png);
      showSnack(ui, QStringLiteral("已保存"));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) ui.showSnack(t(QStringLiteral("保存失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}), kSnackDefaultMs);
  if (alive) setSaving(false);
}

}  // namespace velaro::app

#include "moc_mnemonic_actions.cpp"
