#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QPointer>

#include "media/outbox_entry.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

// Adding picked pictures to my stickers, reported in one snack bar.
namespace velaro::app {

// How many stickers one pick may add now: at most 9, never past the limit.
int stickerRoom(const models::SubAccount& account);

// Adds the files in order as far as there is room; the outcome (how many
// were added, how many not and the first reason) shows in one snack bar
// while the asking view is still there.
QCoro::Task<void> addStickerFiles(AppState& state, UiHost& ui, AccountPtr account,
                                  QList<media::PickedMedia> files, QPointer<QObject> asking);

}  // namespace velaro::app
