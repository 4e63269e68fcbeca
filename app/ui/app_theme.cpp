/*
 * Keeps the colour sets in step with the dark flag and finds the one theme object of an engine.
 */
#include "ui/app_theme.h"

#include <QQmlEngine>

namespace velaro::app {
AppTheme::AppTheme(QObject* parent) : QObject(parent) { setDark(false); }

AppTheme* AppTheme::create(QQmlEngine* /*engine*/, QJSEngine* /*scriptEngine*/) { return new AppTheme(); }

AppTheme& AppTheme::of(QQmlEngine& engine) {
  static const int type = qmlTypeId("Sorvani.App", 1, 0, "AppTheme");
  return *engine.singletonInstance<AppTheme*>(type);
}

// No early return for an equal value: the constructor's setDark(false) matches the initial dark_
// and must still fill both colour sets.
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
  // A copy, so that fading it leaves scheme_ as it is.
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

#include "moc_app_theme.cpp"
