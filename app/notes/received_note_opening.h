#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "services/favorites/note_pack.h"
#include "ui/ui_host.h"

// A note someone sent (a note pack in a chat or in the received notes),
// fetched and unpacked for the read-only note editor.
namespace velaro::app::notes {

using NotePackLoader = std::function<QCoro::Task<QByteArray>()>;

// The note, or none after saying why it cannot open ("笔记已损坏，无法打开",
// "文件已过期", "打开失败：{p0}") while the screen is there.
QCoro::Task<std::optional<favorites::UnpackedNote>> openReceivedNote(UiHost& ui, QPointer<QObject> screen,
                                                                     NotePackLoader load);

}  // namespace velaro::app::notes
