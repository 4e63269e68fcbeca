/*
 * Feeds the chosen theme mode and text size to the engine's AppTheme. Both setters and
 * componentComplete go through applyTheme, which does nothing while the object has no engine.
 */
#include "ui/app_shell.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>

#include "ui/app_theme.h"
#include "ui/host_handover.h"

namespace velaro::app {
namespace {

bool systemPrefersDark() {
  const QPalette palette = QGuiApplication::palette();
  // Text lighter than the window means a dark look: window 30 and text 230 give true.
  return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

}  // namespace

AppShell::AppShell(QObject* parent) : QObject(parent) {}

void AppShell::componentComplete() {
  // Null when the host handed nothing over; hostChannels then answers with absent_.
  if (QQmlEngine* engine = qmlEngine(this)) handedOver_ = handedOverHostChannels(*engine);
  applyTheme();
  emit changed();
}

void AppShell::setThemeMode(ThemeMode mode) {
  themeMode_ = mode;
  applyTheme();
  emit changed();
}

void AppShell::setTextSize(TextSize size) {
  textSize_ = size;
  applyTheme();
  emit changed();
}

void AppShell::applyTheme() {
  QQmlEngine* engine = qmlEngine(this);
  if (!engine) return;
  AppTheme& theme = AppTheme::of(*engine);
  theme.setDark(themeMode_ == DarkTheme || (themeMode_ == SystemTheme && systemPrefersDark()));
  // A desktop sets no text scale of its own: factor 1.
  theme.setTextScale(scaleFactor(static_cast<app::TextSize>(textSize_)));
}

}  // namespace velaro::app

#include "moc_app_shell.cpp"
