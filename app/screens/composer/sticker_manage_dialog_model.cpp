/*
 * Shows the account's stickers and lets the user add, move and delete them. The rows are not
 * edited here: moves and deletes go to the sticker service, and rows_ is read again from the
 * account whenever the state subscription fires. The actions run as detached coroutines that may
 * outlast the dialog, so code after a wait checks a QPointer before using members. Move and delete
 * both go through change(), which turns an exception into a message.
 */
#include "screens/composer/sticker_manage_dialog_model.h"

#include <QPointer>
#include <exception>

#include "l10n/localisation.h"
#include "media/local_sticker_service.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "ui/feedback.h"

namespace velaro::app {

// The lambdas copy account_, not the parameter, which is already moved from; so account_ must be
// declared before rows_. With their own copies they do not depend on the dialog.
StickerManageDialogModel::StickerManageDialogModel(AppState& state, UiHost& ui, AccountPtr account,
                                                   ChatSheets::StickerAdd add, QObject* parent)
    : DialogModel(parent),
      state_(state),
      ui_(ui),
      account_(std::move(account)),
      add_(std::move(add)),
      rows_([account = account_] { return account->stickers; },
            [&state, account = account_](models::StickerItem item) {
              return state.stickers().bytes(account, std::move(item));
            }),
      subscription_(state_, [this] {
        // The rows come first: title() and canAdd() read rows_.count(), so emitting earlier would
        // show the old count.
        rows_.refresh();
        emit changed();
      }) {}

QString StickerManageDialogModel::title() const {
  return t(QStringLiteral("我的表情 {p0}/{p1}"), {{QStringLiteral("p0"), QString::number(rows_.count())},
                                                  {QStringLiteral("p1"), QString::number(media::kMaxStickers)}});
}

bool StickerManageDialogModel::canAdd() const { return rows_.count() < media::kMaxStickers; }

QString StickerManageDialogModel::addTip() const { return t(QStringLiteral("添加表情")); }

QString StickerManageDialogModel::deleteTip() const { return t(QStringLiteral("删除")); }

QString StickerManageDialogModel::hint() const { return t(QStringLiteral("从相册添加，或在聊天里长按图片添加")); }

void StickerManageDialogModel::add() {
  // Does nothing at the sticker limit or when no add function was given.
  if (canAdd() && add_) startDetached(add_(this), QStringLiteral("add stickers"));
}

void StickerManageDialogModel::move(int from, int to) {
  startDetached(moveNow(from, to), QStringLiteral("move sticker"));
}

void StickerManageDialogModel::remove(const QString& stickerId) {
  startDetached(removeNow(stickerId), QStringLiteral("delete sticker"));
}

// Runs one operation and reports its failure. The operation is taken by value, so the frame keeps
// it and its captures alive until it is done.
QCoro::Task<void> StickerManageDialogModel::change(std::function<QCoro::Task<void>()> operation) {
  QPointer<StickerManageDialogModel> self(this);
  std::exception_ptr failure;
  try {
    co_await operation();
  } catch (...) {
    failure = std::current_exception();
  }
  // ui_ is reached through this dialog, so a failure that arrives after it is gone is not shown.
  if (failure && self) {
    showSnack(ui_, t(QStringLiteral("操作失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}));
  }
}

QCoro::Task<void> StickerManageDialogModel::moveNow(int from, int to) {
  // Dropping a row where it was, or a from outside the list, makes no call to the service.
  if (from == to || from < 0 || from >= rows_.count()) co_return;
  // Captures the service and the account instead of this, so a move under way does not need the
  // dialog.
  std::function<QCoro::Task<void>()> moving = [&stickers = state_.stickers(), account = account_, from, to] {
    return stickers.move(account, from, to);
  };
  co_await change(std::move(moving));
}

QCoro::Task<void> StickerManageDialogModel::removeNow(QString stickerId) {
  // An id no longer in the list is dropped before the user is asked anything.
  if (!rows_.itemWithId(stickerId)) co_return;
  QPointer<StickerManageDialogModel> self(this);
  ConfirmRequest question{.title = t(QStringLiteral("删除这个表情？")),
                          .content = t(QStringLiteral("只从我的表情里删掉，聊天里已经发出的不受影响")),
                          .confirmLabel = t(QStringLiteral("删除")),
                          .destructive = true};
  const std::optional<bool> confirmed = co_await ui_.confirm(std::move(question));
  // No answer and a refusal both stop here. The dialog may also have closed during the question,
  // and the lines below use its members.
  if (!self || confirmed != true) co_return;
  std::function<QCoro::Task<void>()> removing = [&stickers = state_.stickers(), account = account_, stickerId] {
    return stickers.remove(account, QSet<QString>{stickerId});
  };
  co_await change(std::move(removing));
}

}  // namespace velaro::app

#include "moc_sticker_manage_dialog_model.cpp"
