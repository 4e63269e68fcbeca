#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

// Saving chat files where the user chooses. The platform's save dialog is
// behind a picker: it proposes a name and gives the chosen path, or none
// when the user cancelled. Main thread only.
namespace velaro::app::media {

using SaveTargetPicker = std::function<QCoro::Task<std::optional<QString>>(QString proposedName)>;

// Copies the file to the chosen path, replacing what is there only once the
// copy is whole. False when the user cancelled.
QCoro::Task<bool> saveFileAs(QString file, QString name, SaveTargetPicker pick);
// The same for bytes held in memory.
QCoro::Task<bool> saveBytesAs(QByteArray bytes, QString name, SaveTargetPicker pick);

// What the snack bar says after a save: "已保存", "保存失败：" with the
// failure's text, or nothing when the user cancelled.
std::optional<QString> saveOutcome(bool saved, const std::exception_ptr& failure);

// The desktop "download" action: getFile decrypts the attachment into a
// folder of its own, which is deleted afterwards whatever happened.
QCoro::Task<bool> downloadChatMedia(std::function<QCoro::Task<QString>()> getFile, QString name,
                                    SaveTargetPicker pick);

}  // namespace velaro::app::media
