/*
 * Declares the object from which QML reads its colours and text scale. setDark refills scheme_ and
 * desktop_, setTextScale stores a new factor, and both then emit changed so that bindings read
 * again. The getters keep no results: they pass on a role from one of the two colour sets, fade
 * one, or pick a fixed colour by dark_. C++ code reaches the instance through of, QML through the
 * singleton that create supplies.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "ui/color_scheme.h"
#include "ui/desktop_colors.h"

// Named here only through pointers and references, so forward declarations are enough and
// includers are spared the engine headers.
class QQmlEngine;
class QJSEngine;

namespace velaro::app {

// The theme every screen binds to (QML singleton "AppTheme", one per
// engine): light or dark, the colour roles, the desktop colours and the text
// scale. Snack bars, dividers and dialogs take their fixed looks from here.
class AppTheme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
  Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY changed)
  Q_PROPERTY(QColor snackBackground READ snackBackground NOTIFY changed)
  Q_PROPERTY(QColor snackText READ snackText NOTIFY changed)
  Q_PROPERTY(QColor divider READ divider NOTIFY changed)
  Q_PROPERTY(QColor disabled READ disabled NOTIFY changed)
  Q_PROPERTY(QColor primary READ primary NOTIFY changed)
  Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
  Q_PROPERTY(QColor surface READ surface NOTIFY changed)
  Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
  Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY changed)
  Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY changed)
  Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY changed)
  // The page colour of settings-like pages and the card on it.
  Q_PROPERTY(QColor settingsBackground READ settingsBackground NOTIFY changed)
  Q_PROPERTY(QColor settingsCard READ settingsCard NOTIFY changed)
  Q_PROPERTY(QColor outline READ outline NOTIFY changed)
  Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY changed)
  Q_PROPERTY(QColor error READ error NOTIFY changed)
  Q_PROPERTY(QColor onError READ onError NOTIFY changed)
  Q_PROPERTY(QColor desktopPanel READ desktopPanel NOTIFY changed)
  Q_PROPERTY(QColor desktopField READ desktopField NOTIFY changed)
  Q_PROPERTY(QColor desktopBorder READ desktopBorder NOTIFY changed)
  Q_PROPERTY(QColor desktopHover READ desktopHover NOTIFY changed)
  Q_PROPERTY(QColor desktopRail READ desktopRail NOTIFY changed)
  Q_PROPERTY(QColor desktopSelectedRow READ desktopSelectedRow NOTIFY changed)
  Q_PROPERTY(QColor desktopChipSelected READ desktopChipSelected NOTIFY changed)
  Q_PROPERTY(QColor desktopChipSelectedText READ desktopChipSelectedText NOTIFY changed)
  Q_PROPERTY(QColor desktopMenu READ desktopMenu NOTIFY changed)
  Q_PROPERTY(QColor desktopDialog READ desktopDialog NOTIFY changed)
  Q_PROPERTY(QColor desktopDialogField READ desktopDialogField NOTIFY changed)
  Q_PROPERTY(QColor desktopFilledField READ desktopFilledField NOTIFY changed)

 public:
  // Starts light with both colour sets filled, so the getters are usable at once.
  explicit AppTheme(QObject* parent = nullptr);
  // The QML engine finds this by its name and signature when the singleton is first needed, and
  // owns the object it returns.
  static AppTheme* create(QQmlEngine* engine, QJSEngine* scriptEngine);
  // The engine's theme, the one its QML binds to.
  static AppTheme& of(QQmlEngine& engine);

  bool dark() const { return dark_; }
  // Refills both colour sets and emits changed even when the value is the same.
  void setDark(bool dark);
  double textScale() const { return textScale_; }
  // Emits only when the factor differs, compared exactly.
  void setTextScale(double scale);

  // QColor ignores the top byte of a number given this way, so both colours are opaque.
  QColor snackBackground() const { return dark_ ? QColor(0xFF26324F) : QColor(0xFFDCE4FC); }
  QColor snackText() const { return dark_ ? QColor(0xFFB9C8F5) : QColor(0xFF2D54D6); }
  // outlineVariant at 60 percent opacity, so the result depends on what lies behind it.
  QColor divider() const;
  // onSurface at 38 percent opacity.
  QColor disabled() const;
  QColor primary() const { return scheme_.primary; }
  QColor onPrimary() const { return scheme_.onPrimary; }
  QColor surface() const { return scheme_.surface; }
  QColor onSurface() const { return scheme_.onSurface; }
  QColor onSurfaceVariant() const { return scheme_.onSurfaceVariant; }
  QColor surfaceContainerHigh() const { return scheme_.surfaceContainerHigh; }
  QColor surfaceContainerHighest() const { return scheme_.surfaceContainerHighest; }
  // Only the dark look comes from the scheme; the light one is a fixed grey, on which the white
  // settingsCard stands out.
  QColor settingsBackground() const { return dark_ ? scheme_.surface : QColor(0xFFF2F3F5); }
  QColor settingsCard() const { return dark_ ? scheme_.surfaceContainerHigh : QColor(Qt::white); }
  QColor outline() const { return scheme_.outline; }
  QColor outlineVariant() const { return scheme_.outlineVariant; }
  QColor error() const { return scheme_.error; }
  QColor onError() const { return scheme_.onError; }
  // From here on the colours come from desktop_, the set desktopColors makes from scheme_ and the
  // dark flag.
  QColor desktopPanel() const { return desktop_.panel; }
  QColor desktopField() const { return desktop_.field; }
  QColor desktopBorder() const { return desktop_.border; }
  QColor desktopHover() const { return desktop_.hover; }
  QColor desktopRail() const { return desktop_.rail; }
  QColor desktopSelectedRow() const { return desktop_.selectedRow; }
  QColor desktopChipSelected() const { return desktop_.chipSelected; }
  QColor desktopChipSelectedText() const { return desktop_.chipSelectedText; }
  QColor desktopMenu() const { return desktop_.menu; }
  QColor desktopDialog() const { return desktop_.dialog; }
  QColor desktopDialogField() const { return desktop_.dialogField; }
  QColor desktopFilledField() const { return desktop_.filledField; }

 signals:
  // The one notify signal of all properties: a change of text scale also makes the colour bindings
  // read again.
  void changed();

 private:
  // After construction begins, setDark is the one place that writes dark_, scheme_ and desktop_,
  // which keeps the three in agreement.
  bool dark_ = false;
  double textScale_ = 1.0;
  ColorScheme scheme_;
  DesktopColors desktop_;
};

}  // namespace velaro::app
