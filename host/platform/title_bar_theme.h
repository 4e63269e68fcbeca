#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QWindow>

namespace velaro::host {

// A dark title bar while the desktop prefers dark: the preference comes from
// the XDG desktop portal's "color-scheme" setting (read at start, followed on
// change); the window manager is told through the _GTK_THEME_VARIANT property
// that GNOME's and KDE's window managers honour. Without a portal or on a
// platform other than X11 the title bar keeps the desktop's default.
class TitleBarTheme : public QObject {
  Q_OBJECT

 public:
  explicit TitleBarTheme(QWindow& window);

 private slots:
  void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

 private:
  void apply(uint colorScheme);

  QWindow& window_;
};

}  // namespace velaro::host
