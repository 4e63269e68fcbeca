#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include "media/chat_file_saving.h"
#include "models/message.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

// The menu entries that work on a message's content, whatever chat it is
// in: translation, transcription, adding its picture to the stickers and
// saving its file. Each shows its outcome in a snack bar while the asking
// view is still there, and never throws.
namespace velaro::app {

QCoro::Task<void> translateMessage(AppState& state, UiHost& ui, QPointer<QObject> asking, AccountPtr account,
                                   ThreadPtr thread, models::Message message, QString text);
QCoro::Task<void> transcribeMessage(AppState& state, UiHost& ui, QPointer<QObject> asking, AccountPtr account,
                                    ThreadPtr thread, models::Message message);
QCoro::Task<void> addStickerFromMessage(AppState& state, UiHost& ui, QPointer<QObject> asking,
                                        AccountPtr account, models::Message message);
// Nothing without a save dialog or a file.
QCoro::Task<void> downloadMessageMedia(AppState& state, UiHost& ui, QPointer<QObject> asking,
                                       AccountPtr account, models::Message message,
                                       media::SaveTargetPicker saveTarget);

}  // namespace velaro::app
