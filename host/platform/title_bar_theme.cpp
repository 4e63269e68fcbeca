/*
 * Passes the desktop's light or dark preference on to the window manager. The constructor
 * subscribes to the portal's changes and asks for the current value; both answers arrive later on
 * the event loop, are unwrapped to a number and end in the same X11 property write. Where the bus
 * or X11 is absent, nothing is written.
 */
#include "platform/title_bar_theme.h"

#include <xcb/xcb.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

namespace velaro::host {
namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
constexpr uint kPreferDark = 1;

// The portal wraps the value in one variant more than it declares.
uint unwrapScheme(QVariant value) {
  // Peels off however many layers there are: a variant holding a variant holding 1 gives 1. A
  // value that is no number gives 0, which later counts as light.
  while (value.canConvert<QDBusVariant>() && value.typeId() == qMetaTypeId<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  return value.toUInt();
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  // The 0 asks the server to create the atom when it does not exist yet.
  const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t found = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  // The caller owns an xcb reply and frees it with free(), which accepts null.
  free(reply);
  return found;
}

}  // namespace

TitleBarTheme::TitleBarTheme(QWindow& window) : QObject(&window), window_(window) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // Subscribed before the value is read, so a change in between is not missed.
  bus.connect(kPortalService, kPortalPath, kSettings, QStringLiteral("SettingChanged"), this,
              SLOT(onSettingChanged(QString, QString, QDBusVariant)));
  QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettings, QStringLiteral("Read"));
  read << kAppearance << kColorScheme;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
    watcher->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *watcher;
    // An error, such as no portal running, leaves the title bar as it is.
    if (!reply.isError()) apply(unwrapScheme(QVariant::fromValue(reply.value())));
  });
}

void TitleBarTheme::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
  // The signal reports other settings too, so both group and key are compared.
  if (group == kAppearance && key == kColorScheme) apply(unwrapScheme(QVariant::fromValue(value)));
}

void TitleBarTheme::apply(uint colorScheme) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return;
  xcb_connection_t* connection = x11->connection();
  // Only 1 means dark; 0 and 2 both give "light".
  const QByteArray variant = colorScheme == kPreferDark ? "dark" : "light";
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window_.winId()),
                      atom(connection, "_GTK_THEME_VARIANT"), atom(connection, "UTF8_STRING"), 8,
                      static_cast<uint32_t>(variant.size()), variant.constData());
  // xcb buffers requests, so without the flush the change could sit unsent.
  xcb_flush(connection);
}

}  // namespace velaro::host

#include "moc_title_bar_theme.cpp"
