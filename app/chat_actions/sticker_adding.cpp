/*
 * Adds picked files one after another and sums the result up in a single sentence. The room is
 * measured once before the loop, and files beyond it count as failed without being read. A file
 * that fails does not stop those after it; only the first reason is kept for the snack bar.
 */
#include "chat_actions/sticker_adding.h"

#include <algorithm>
#include <exception>

#include "l10n/localisation.h"
#include "media/local_sticker_service.h"
#include "media/media_kinds.h"
#include "network/error_text.h"
#include "runtime/errors.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

constexpr int kPickAtMost = 9;

QString atTheLimit() {
  return t(QStringLiteral("最多添加 {p0} 个表情"),
           {{QStringLiteral("p0"), QString::number(media::kMaxStickers)}});
}

// A refusal of the sticker service is meant for the user as it is.
QString reasonOf(const std::exception_ptr& failure) {
  // Rethrowing is the way to learn the type behind an exception_ptr. StateError has to be caught
  // before the catch-all.
  try {
    std::rethrow_exception(failure);
  } catch (const StateError& refusal) {
    return refusal.message();
  } catch (...) {
    return errorText(failure);
  }
}

QString outcome(int added, int failed, qsizetype given, const std::optional<QString>& reason) {
  const auto n = [](qsizetype value) { return QString::number(value); };
  if (failed == 0) {
    if (added == 1) return t(QStringLiteral("已添加到我的表情"));
    return t(QStringLiteral("已添加 {p0} 个表情"), {{QStringLiteral("p0"), n(added)}});
  }
  if (added > 0) {
    return t(QStringLiteral("已添加 {p0} 个，{p1} 个没加上：{p2}"),
             {{QStringLiteral("p0"), n(added)},
              {QStringLiteral("p1"), n(failed)},
              {QStringLiteral("p2"), reason.value_or(QString())}});
  }
  // With a single file the reason says enough by itself; with several it is framed as a failure of
  // the whole pick.
  if (reason && given == 1) return *reason;
  if (reason) return t(QStringLiteral("添加失败：{p0}"), {{QStringLiteral("p0"), *reason}});
  return t(QStringLiteral("添加失败"));
}

}  // namespace

int stickerRoom(const models::SubAccount& account) {
  const qsizetype left = media::kMaxStickers - account.stickers.size();
  // With 4 places left this gives 4, with 30 it gives 9, and an account already past the limit
  // gives 0 instead of a negative number.
  return static_cast<int>(std::clamp<qsizetype>(left, 0, kPickAtMost));
}

QCoro::Task<void> addStickerFiles(AppState& state, UiHost& ui, AccountPtr account,
                                  QList<media::PickedMedia> files, QPointer<QObject> asking) {
  if (files.isEmpty()) co_return;
  const qsizetype room = media::kMaxStickers - account->stickers.size();
  if (room <= 0) {
    showSnack(ui, atTheLimit());
    co_return;
  }
  // Eight files with room for five give over = 3: failed starts at 3, the first five are tried,
  // and the limit stays the reported reason even if one of those fails too.
  const qsizetype over = std::max<qsizetype>(0, files.size() - room);
  std::optional<QString> reason;
  if (over > 0) reason = atTheLimit();
  int added = 0;
  int failed = static_cast<int>(over);
  for (qsizetype i = 0; i < files.size() - over; ++i) {
    const media::PickedMedia& file = files[i];
    std::exception_ptr failure;
    try {
      const QByteArray bytes = co_await file.read();
      co_await state.stickers().add(account, bytes, guessMime(file.name));
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) {
      ++added;
      continue;
    }
    ++failed;
    if (!reason) reason = reasonOf(failure);
  }
  // The pointer is null once the asking view is destroyed; stickers added by then stay added,
  // without a report.
  if (asking) showSnack(ui, outcome(added, failed, files.size(), reason));
}

}  // namespace velaro::app
