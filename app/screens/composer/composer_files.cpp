/*
 * Takes files from paths to a single send, with one question to the user for the whole list.
 * sendPaths sorts out what is no file, asks, and hands over to sendMedia, which cuts the list,
 * checks size and type and gathers its remarks into one snack. Both hold a QPointer to the
 * composer, which may be gone after a wait.
 */
#include <QFileInfo>

#include "l10n/localisation.h"
#include "media/media_kinds.h"
#include "runtime/errors.h"
#include "screens/bubble/media_text.h"
#include "screens/composer/composer_model.h"
#include "ui/feedback.h"

// Files that the composer sends: given by path (dropped or pasted), checked
// against the limits and handed to the media outbox as one batch.
namespace velaro::app {
namespace {

// A given title wins over the count, so the number shows only without a title and for more than
// one file.
QString confirmTitle(const QString& to, qsizetype files) {
  if (!to.isEmpty()) return t(QStringLiteral("发送给 {p0}"), {{QStringLiteral("p0"), to}});
  if (files == 1) return t(QStringLiteral("发送文件"));
  return t(QStringLiteral("发送 {p0} 个文件"), {{QStringLiteral("p0"), QString::number(files)}});
}

}  // namespace

QCoro::Task<void> ComposerModel::sendPaths(QStringList paths) {
  if (paths.isEmpty()) co_return;
  QPointer<ComposerModel> self(this);
  QList<media::PickedMedia> files;
  bool folders = false;
  bool vanished = false;
  for (const QString& path : paths) {
    const QFileInfo info(path);
    if (info.isFile()) {
      files.append(pickedFile(path));
    } else if (info.exists()) {
      folders = true;
    } else {
      vanished = true;
    }
  }
  // One bar: a folder is the likelier mistake, and its text the likelier fix.
  if (folders) {
    showSnack(ui_, t(QStringLiteral("不能发送文件夹")));
  } else if (vanished) {
    showSnack(ui_, t(QStringLiteral("文件已不存在")));
  }
  // Files found beside a folder or a missing path still go on to the question.
  if (files.isEmpty()) co_return;

  const QString title = confirmTitle(looks_.title, files.size());
  bool confirmed = false;
  if (sendConfirm_) {
    confirmed = co_await sendConfirm_->confirmFiles(title, files);
  } else {
    // Each file with its size, one a line.
    QStringList lines;
    for (const media::PickedMedia& file : files) lines.append(file.name + QStringLiteral("  ") + formatSize(file.size));
    ConfirmRequest question{.title = title, .content = lines.join(QLatin1Char('\n')), .confirmLabel = t(QStringLiteral("发送"))};
    const std::optional<bool> answer = co_await ui_.confirm(std::move(question));
    // An answer without a value counts as no, just like false.
    confirmed = answer == true;
  }
  if (!self || !confirmed) co_return;
  emit focusRequested();
  co_await sendMedia(std::move(files));
}

QCoro::Task<void> ComposerModel::sendMedia(QList<media::PickedMedia> files) {
  if (files.isEmpty()) co_return;
  QPointer<ComposerModel> self(this);
  QStringList notes;
  if (files.size() > looks_.maxItems) {
    notes.append(t(QStringLiteral("最多选择 {p0} 项"), {{QStringLiteral("p0"), QString::number(looks_.maxItems)}}));
    // The cut comes before the checks below, so a file skipped there has still used up a place.
    files = files.first(looks_.maxItems);
  }
  QList<media::PickedMedia> accepted;
  int skipped = 0;
  std::optional<QString> refusal;
  for (media::PickedMedia& file : files) {
    // A file on disk is measured again, as it may have grown since it was picked; one without a
    // path has only its recorded size. Exactly kMaxFileBytes still passes.
    if (file.path.isEmpty() ? file.size > kMaxFileBytes : QFileInfo(file.path).size() > kMaxFileBytes) {
      ++skipped;
      continue;
    }
    file.mime = guessMime(file.name);
    const std::optional<QString> refused = sends_.rejectFile ? sends_.rejectFile(file.mime) : std::nullopt;
    if (refused) {
      // A later refusal replaces an earlier one, so the snack carries one refusal text at most.
      refusal = refused;
      continue;
    }
    accepted.append(std::move(file));
  }
  if (skipped > 0) {
    notes.append(t(QStringLiteral("文件不能超过 200 MB，已跳过 {p0} 项"), {{QStringLiteral("p0"), QString::number(skipped)}}));
  }
  if (refusal) notes.append(*refusal);
  if (!notes.isEmpty()) showSnack(ui_, notes.join(QLatin1Char('\n')));
  if (accepted.isEmpty() || !sends_.files) co_return;
  co_await sends_.files(std::move(accepted), pin());
  // The batch send returns no error text, so its normal end counts as success and switches pinned
  // sending off.
  if (self) sent(std::nullopt);
}

}  // namespace velaro::app
