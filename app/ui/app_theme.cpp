#include "ui/app_theme.h"

#include <QQmlEngine>

namespace velaro::app {
namespace {

constexpr char kThemeProperty[] = "sorvaniAppTheme";

}  // namespace

AppTheme::AppTheme(QObject* parent) : QObject(parent) { setDark(false); }

AppTheme* AppTheme::create(QQmlEngine* engine, QJSEngine* /*scriptEngine*/) {
  AppTheme* theme = &of(*engine);
  // The engine owns it; QML must not delete it.
  QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
  return theme;
}

AppTheme& AppTheme::of(QQmlEngine& engine) {
  auto* theme = engine.property(kThemeProperty).value<AppTheme*>();
  if (!theme) {
    theme = new AppTheme(&engine);
    engine.setProperty(kThemeProperty, QVariant::fromValue(theme));
  }
  return *theme;
}

void AppTheme::setDark(bool dark) {
  dark_ = dark;
  scheme_ = appScheme(dark);
  desktop_ = desktopColors(scheme_, dark);
  emit changed();
}

void AppTheme::setTextScale(double scale) {
  if (scale == textScale_) return;
  textScale_ = scale;
  emit changed();
}

QColor AppTheme::divider() const {
  QColor color = scheme_.outlineVariant;
  color.setAlphaF(0.6f);
  return color;
}

QColor AppTheme::disabled() const {
  QColor color = scheme_.onSurface;
  color.setAlphaF(0.38f);
  return color;
}

}  // namespace velaro::app
