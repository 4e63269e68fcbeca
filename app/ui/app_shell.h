#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include "host_channels/host_channels.h"
#include "preferences/display_preferences.h"

namespace velaro::app {

// The part of the application root that needs no application state: the
// theme follows the theme mode (the desktop's palette for "system"), the
// text scale the chosen text size; the host's channels are picked up from
// the engine (a stand-in where the host handed none). Made by the root QML.
class AppShell : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(ThemeMode themeMode READ themeMode WRITE setThemeMode NOTIFY changed)
  Q_PROPERTY(TextSize textSize READ textSize WRITE setTextSize NOTIFY changed)
  Q_PROPERTY(bool hostConnected READ hostConnected NOTIFY changed)

 public:
  enum ThemeMode { SystemTheme, LightTheme, DarkTheme };
  Q_ENUM(ThemeMode)
  enum TextSize { Small, Standard, Large, ExtraLarge };
  Q_ENUM(TextSize)

  explicit AppShell(QObject* parent = nullptr);

  void classBegin() override {}
  void componentComplete() override;

  ThemeMode themeMode() const { return themeMode_; }
  void setThemeMode(ThemeMode mode);
  TextSize textSize() const { return textSize_; }
  void setTextSize(TextSize size);
  bool hostConnected() const { return handedOver_ != nullptr; }
  HostChannels& hostChannels() { return handedOver_ ? *handedOver_ : absent_; }

 signals:
  void changed();

 private:
  void applyTheme();

  ThemeMode themeMode_ = SystemTheme;
  TextSize textSize_ = Standard;
  HostChannels* handedOver_ = nullptr;
  NoHostChannels absent_;
};

}  // namespace velaro::app
