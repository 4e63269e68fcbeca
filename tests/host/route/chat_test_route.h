#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSet>
#include <QSocketNotifier>
#include <QString>
#include <functional>
#include <optional>

#include "desktop/application_root.h"

namespace velaro::app {

// Runs a function whenever a signal named at run time fires: the models'
// classes are known to the route only through their meta-objects.
class SignalHook : public QObject {
  Q_OBJECT

 public:
  SignalHook(QObject& sender, const char* signal, std::function<void()> handler);

 private slots:
  void fire() { handler_(); }

 private:
  std::function<void()> handler_;
};

// The test build of the host drives the real program through this route
// where the window has no screen for it yet. It works the view models of the
// real pages (my QR code, add friend, requests, contacts) through their QML
// interface, as the pages would. It reads commands from standard input, one
// a line, and answers on the log as "test route: …" lines:
//   "invite"       → "test route: invite <link>" (a link of the current sub-account)
//   "befriend <link>" sends a request to the link's owner → "test route: asked"
//   "open <sid>"   opens the conversation with the friend
//   "tree <file> <object> [<text>]" writes the window's accessibility tree
//                  (see accessible_tree.h) as JSON into the file once it holds
//                  an element whose objectName starts with <object> and whose
//                  name holds <text>, checked at once and after each frame
//                  → "test route: tree written"
//   "focused <file> <object>" the same once the element whose objectName
//                  starts with <object> has the keyboard focus
//   "picture <object>" once the video output named <object> is shown and
//                  holds a picture, checked at once and after each frame
//                  → "test route: picture <object> <width>x<height>"
//   "gone <object>" once no item named <object> is shown, checked the same
//                  way → "test route: gone <object>"
//   "still <object>" once the middle of the item named <object> is shown
//                  where it was drawn the frame before (a page that slid in has come to
//                  rest) → "test route: still <object>"
// Every received request is accepted. It tells "test route: ready" once
// there is a current sub-account, and "test route: friend <sid>" once a
// friend is in the contacts. A child of the window's application root.
class ChatTestRoute : public QObject {
  Q_OBJECT

 public:
  explicit ChatTestRoute(ApplicationRoot& application);

 private:
  void follow();
  void readCommands();
  void run(const QString& line);
  void invite();
  void befriend(const QString& link);
  void writeTreeOnceShown(const QString& arguments, bool focused);
  // Logs what the check gives once it gives something: at once or after a frame.
  void tellOnce(std::function<std::optional<QString>()> check);
  void acceptRequests();
  void tellFriends();

  ApplicationRoot& application_;
  QPointer<QObject> home_;
  QPointer<QAbstractItemModel> requests_;
  QPointer<QAbstractItemModel> contacts_;
  QObject* requestsPage_ = nullptr;
  QSocketNotifier input_;
  QByteArray pending_;
  QSet<QString> accepting_;
  QSet<QString> told_;
  QMetaObject::Connection treeWatch_;
  QMetaObject::Connection tellWatch_;
};

}  // namespace velaro::app
