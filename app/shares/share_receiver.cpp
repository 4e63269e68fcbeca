/*
 * Holds one batch of shared items until it is consumed, and turns a batch into texts and files
 * that are read later. A new batch replaces an unconsumed one, and even an empty list counts as
 * pending.
 */
#include "shares/share_receiver.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <stdexcept>

namespace velaro::app {

void ShareReceiver::hand(QList<SharedItem> items) {
  pending_ = std::move(items);
  emit pendingChanged();
}

void ShareReceiver::consume() {
  if (!pending_) return;
  pending_.reset();
  emit pendingChanged();
}

SplitShare ShareReceiver::split(const QList<SharedItem>& items) {
  SplitShare out;
  for (const SharedItem& item : items) {
    if (item.kind == SharedItemKind::text || item.kind == SharedItemKind::url) {
      out.texts.push_back(item.value);
      continue;
    }
    const QString path = item.value;
    // Matching by extension does not read the file's content.
    const QString mime =
        item.mimeType.isEmpty() ? QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name() : item.mimeType;
    // Nothing is opened here: a missing file shows up as an exception when load runs, not in
    // split.
    out.files.push_back({QFileInfo(path).fileName(), mime, [path] {
                           QFile file(path);
                           if (!file.open(QIODevice::ReadOnly)) {
                             throw std::runtime_error(file.errorString().toStdString());
                           }
                           return file.readAll();
                         }});
  }
  return out;
}

}  // namespace velaro::app

#include "moc_share_receiver.cpp"
