#include "desktop/desktop_ui_host.h"

#include <qcoro/qcorosignal.h>

#include <QPointer>
#include <QQmlEngine>

#include "desktop/confirm_dialog_model.h"
#include "desktop/menu_model.h"
#include "desktop/text_dialog_model.h"

namespace velaro::app {
namespace {

constexpr char kUiHostProperty[] = "sorvaniDesktopUi";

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

}  // namespace

DesktopUiHost::DesktopUiHost(Clock& clock, QObject* parent) : QObject(parent), snack_(clock) {}

DesktopUiHost* DesktopUiHost::create(QQmlEngine* engine, QJSEngine* /*scriptEngine*/) {
  DesktopUiHost* host = &of(*engine);
  QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
  return host;
}

DesktopUiHost& DesktopUiHost::of(QQmlEngine& engine) {
  auto* host = engine.property(kUiHostProperty).value<DesktopUiHost*>();
  if (!host) {
    auto clock = std::make_unique<SystemClock>();
    host = new DesktopUiHost(*clock, &engine);
    host->ownClock_ = std::move(clock);
    install(engine, *host);
  }
  return *host;
}

void DesktopUiHost::install(QQmlEngine& engine, DesktopUiHost& host) {
  engine.setProperty(kUiHostProperty, QVariant::fromValue(&host));
}

QCoro::Task<std::optional<QVariant>> DesktopUiHost::show(DialogModel* dialog) {
  QPointer<DialogModel> guard(dialog);
  dialogs_.add(dialog);
  if (dialog->isOpen()) co_await qCoro(dialog, &DialogModel::closed);
  if (!guard) co_return std::nullopt;
  std::optional<QVariant> result = dialog->result();
  dialog->deleteLater();
  co_return result;
}

QCoro::Task<std::optional<bool>> DesktopUiHost::confirm(ConfirmRequest request) {
  const auto result = co_await show(new ConfirmDialogModel(std::move(request), this));
  if (!result) co_return std::nullopt;
  co_return result->toBool();
}

QCoro::Task<std::optional<QString>> DesktopUiHost::textDialog(TextDialogRequest request) {
  const auto result = co_await show(new TextDialogModel(std::move(request), this));
  if (!result) co_return std::nullopt;
  co_return result->toString();
}

QCoro::Task<std::optional<int>> DesktopUiHost::menu(QPointF at, QList<MenuEntry> entries) {
  if (entries.isEmpty()) co_return std::nullopt;
  const auto result = co_await show(new MenuModel(at, std::move(entries), this));
  if (!result) co_return std::nullopt;
  co_return result->toInt();
}

MenuModel* DesktopUiHost::openMenu(qreal x, qreal y, const QVariantList& entries) {
  if (entries.isEmpty()) return nullptr;
  auto* menu = new MenuModel(QPointF(x, y), menuEntries(entries), this);
  connect(menu, &DialogModel::closed, menu, &QObject::deleteLater);
  dialogs_.add(menu);
  return menu;
}

void DesktopUiHost::showSnack(const QString& text, qint64 durationMs) { snack_.show(text, durationMs); }

void DesktopUiHost::beginProgress() {
  if (++progressDepth_ == 1) emit progressChanged();
}

void DesktopUiHost::endProgress() {
  if (progressDepth_ == 0) return;
  if (--progressDepth_ == 0) emit progressChanged();
}

}  // namespace velaro::app

#include "moc_desktop_ui_host.cpp"
