/*
 * Loads a note pack through the given loader and unpacks it, turning each kind of failure into one
 * message and an empty result.
 */
#include "notes/received_note_opening.h"

#include <exception>

#include "l10n/localisation.h"
#include "media/blob_errors.h"
#include "network/error_text.h"
#include "ui/feedback.h"

namespace velaro::app::notes {

QCoro::Task<std::optional<favorites::UnpackedNote>> openReceivedNote(UiHost& ui, QPointer<QObject> screen,
                                                                     NotePackLoader load) {
  QString failure;
  try {
    const QByteArray pack = co_await load();
    co_return favorites::unpackNote(pack);
  } catch (const favorites::NotePackError&) {
    failure = t(QStringLiteral("笔记已损坏，无法打开"));
  } catch (const BlobExpired&) {
    failure = t(QStringLiteral("文件已过期"));
  } catch (...) {
    failure = t(QStringLiteral("打开失败：{p0}"), {{QStringLiteral("p0"), errorText(std::current_exception())}});
  }
  // The screen may have closed during the load. The guarded pointer is then null and no message
  // shows, but the caller still gets nullopt.
  if (screen) showSnack(ui, failure);
  co_return std::nullopt;
}

}  // namespace velaro::app::notes
