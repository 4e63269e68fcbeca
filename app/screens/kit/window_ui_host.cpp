#include "screens/kit/window_ui_host.h"

#include <QPointer>
#include <coroutine>
#include <QQmlEngine>

#include "screens/kit/confirm_dialog_model.h"
#include "screens/kit/menu_model.h"
#include "screens/kit/text_dialog_model.h"
#include "ui/ui_clock.h"

namespace velaro::app {
namespace {

constexpr char kUiHostProperty[] = "sorvaniWindowUi";

QList<MenuEntry> menuEntries(const QVariantList& entries) {
  QList<MenuEntry> list;
  for (const QVariant& entry : entries) {
    const QVariantMap map = entry.toMap();
    list.append({.label = map.value(QStringLiteral("label")).toString(),
                 .icon = map.value(QStringLiteral("icon")).toString(),
                 .destructive = map.value(QStringLiteral("destructive")).toBool()});
  }
  return list;
}

// Resumes once the dialog closes, or at once as it is destroyed unanswered
// (its window went, as at quit): a wait that never ended would keep its
// frame, and those of the coroutines awaiting the answer, for good.
class ClosedOrGone {
 public:
  explicit ClosedOrGone(DialogModel* dialog) : dialog_(dialog) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) {
    const auto resume = [this, waiting] {
      QObject::disconnect(closed_);
      QObject::disconnect(gone_);
      waiting.resume();
    };
    // Queued, as a close comes from the dialog's own handler.
    closed_ = QObject::connect(dialog_, &DialogModel::closed, dialog_, resume, Qt::QueuedConnection);
    gone_ = QObject::connect(dialog_, &QObject::destroyed, resume);
  }
  void await_resume() const noexcept {}

 private:
  DialogModel* dialog_;
  QMetaObject::Connection closed_;
  QMetaObject::Connection gone_;
};

}  // namespace

WindowUiHost::WindowUiHost(Clock& clock, QObject* parent) : QObject(parent), clock_(clock), snack_(clock) {}

WindowUiHost* WindowUiHost::create(QQmlEngine* engine, QJSEngine* /*scriptEngine*/) {
  WindowUiHost* host = &of(*engine);
  QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
  return host;
}

WindowUiHost& WindowUiHost::of(QQmlEngine& engine) {
  auto* host = engine.property(kUiHostProperty).value<WindowUiHost*>();
  if (!host) {
    auto clock = std::make_unique<SystemClock>();
    host = new WindowUiHost(*clock, &engine);
    host->ownClock_ = std::move(clock);
    install(engine, *host);
  }
  return *host;
}

void WindowUiHost::install(QQmlEngine& engine, WindowUiHost& host) {
  engine.setProperty(kUiHostProperty, QVariant::fromValue(&host));
  setUiClock(engine, host.clock());
}

QCoro::Task<std::optional<QVariant>> WindowUiHost::show(DialogModel* dialog) {
  QPointer<DialogModel> guard(dialog);
  place(dialog);
  if (dialog->isOpen()) co_await ClosedOrGone(dialog);
  if (!guard) co_return std::nullopt;
  std::optional<QVariant> result = dialog->result();
  dialog->deleteLater();
  co_return result;
}

bool WindowUiHost::placesOnPhone() const {
  return phonePages_ && phoneShownBy_ && !(callPageShown_ && callPageShown_());
}

void WindowUiHost::place(DialogModel* dialog) {
  if (placesOnPhone()) {
    phonePages_->open(dialog);
  } else {
    dialogs_.add(dialog);
  }
}

void WindowUiHost::showDialogsAmong(MobilePageStack& pages, QObject& shownBy, std::function<bool()> callPageShown) {
  phonePages_ = &pages;
  phoneShownBy_ = &shownBy;
  callPageShown_ = std::move(callPageShown);
}

QCoro::Task<std::optional<bool>> WindowUiHost::confirm(ConfirmRequest request) {
  const auto result = co_await show(new ConfirmDialogModel(std::move(request), this));
  if (!result) co_return std::nullopt;
  co_return result->toBool();
}

QCoro::Task<std::optional<QString>> WindowUiHost::textDialog(TextDialogRequest request) {
  auto* dialog = new TextDialogModel(std::move(request), this);
  if (placesOnPhone()) dialog->showAsSheet();
  const auto result = co_await show(dialog);
  if (!result) co_return std::nullopt;
  co_return result->toString();
}

QCoro::Task<std::optional<int>> WindowUiHost::menu(QPointF at, QList<MenuEntry> entries) {
  if (entries.isEmpty()) co_return std::nullopt;
  const auto result = co_await show(new MenuModel(at, std::move(entries), this));
  if (!result) co_return std::nullopt;
  co_return result->toInt();
}

MenuModel* WindowUiHost::openMenu(qreal x, qreal y, const QVariantList& entries) {
  if (entries.isEmpty()) return nullptr;
  auto* menu = new MenuModel(QPointF(x, y), menuEntries(entries), this);
  // Queued, as show() deletes its dialogs: the lists drop the menu's row as
  // it closes and delete the row's view later; a menu deleted before that
  // view leaves its bindings reading null (the phone's, made outside the
  // row's context, live until then).
  connect(menu, &DialogModel::closed, menu, &QObject::deleteLater, Qt::QueuedConnection);
  place(menu);
  return menu;
}

void WindowUiHost::showSnack(const QString& text, qint64 durationMs) { snack_.show(text, durationMs); }

void WindowUiHost::showSheetToast(const QString& text) { snack_.show(text, 3000, true); }

void WindowUiHost::beginProgress() {
  if (++progressDepth_ == 1) emit progressChanged();
}

void WindowUiHost::endProgress() {
  if (progressDepth_ == 0) return;
  if (--progressDepth_ == 0) emit progressChanged();
}

}  // namespace velaro::app

#include "moc_window_ui_host.cpp"
