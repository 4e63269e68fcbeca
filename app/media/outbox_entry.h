#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "bindings/messaging_records.h"
#include "media/outbox_target.h"
#include "models/accounts.h"
#include "models/json_codec.h"

// One file queued in the media outbox, and what conversation views see of it.
namespace velaro::app::media {

// A file picked in a composer. path is empty for a file held only in memory;
// read yields its bytes either way.
struct PickedMedia {
  QString name;
  QString mime;
  qint64 size = 0;
  QString path;
  std::function<QCoro::Task<QByteArray>()> read;
};

enum class OutboxState { queued, uploading, failed };

// The read-only view of an entry. progress is set only while uploading.
struct OutboxItem {
  QString id;
  QString name;
  QString mime;
  qint64 size = 0;
  QByteArray thumb;
  QByteArray poster;
  std::optional<double> aspect;
  OutboxState state = OutboxState::queued;
  std::optional<double> progress;
  QString error;
  bool burn = false;  // shown on its own, never grouped with its neighbours
};

struct OutboxEntry {
  QString id;
  std::shared_ptr<models::SubAccount> account;
  OutboxTarget target;
  QString key;  // the conversation key, fixed at creation
  QString name;
  QString mime;
  qint64 size = 0;
  qint64 burn = 0;
  bool pin = false;
  QString reply;
  std::optional<QString> file;  // the copy in the outbox folder, once made
  std::optional<QByteArray> fileKey;  // set when the copy is file-cipher ciphertext
  std::optional<QByteArray> ctSha256;
  qint64 ctSize = 0;
  std::optional<PickedMedia> picked;  // kept only when the copy failed
  QByteArray thumb;
  QByteArray poster;
  std::optional<double> aspect;
  OutboxState state = OutboxState::queued;
  QString error;
  bool networkFailure = false;
  std::optional<MediaInfo> uploaded;  // a send retried after a failure reuses it
  std::optional<double> progress;

  OutboxItem item() const;
  // The saved form; only entries with a copy are saved.
  models::Json toJson() const;
};

// None when the object is no entry, its target is gone or it names no copy.
std::shared_ptr<OutboxEntry> entryFromJson(const std::shared_ptr<models::SubAccount>& account,
                                           const models::Json& json);

// The lower-cased extension with its dot, or nothing for a name without a
// short alphanumeric one.
QString copyExtension(const QString& name);

}  // namespace velaro::app::media
