#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// Items the platform's share-to facility hands to the app, held until a
// screen takes them. No producer exists on the desktop, so nothing fills it.
namespace velaro::app {

enum class SharedItemKind { image, video, file, text, url };

struct SharedItem {
  QString value;  // the path of a file item, the text of a text or url item
  QString mimeType;  // empty when the platform gave none
  SharedItemKind kind = SharedItemKind::file;
};

struct SharedFileEntry {
  QString name;
  QString mimeType;
  std::function<QByteArray()> load;  // throws std::runtime_error when the file cannot be read
};

struct SplitShare {
  QList<SharedFileEntry> files;
  QStringList texts;
};

// Owned by AppState, main thread only.
class ShareReceiver : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  const std::optional<QList<SharedItem>>& pending() const { return pending_; }
  void hand(QList<SharedItem> items);
  void consume();

  // Texts of text and url items; every other item as a file entry named by
  // its path, typed by the item or else by the extension.
  static SplitShare split(const QList<SharedItem>& items);

 signals:
  void pendingChanged();

 private:
  std::optional<QList<SharedItem>> pending_;
};

}  // namespace velaro::app
