/*
 * Drives the running program from text lines on standard input and logs what comes of them. Input
 * is collected until a line is whole, then dispatched: questions about the window are answered at
 * once or asked again after each swapped frame until they have an answer, while the other commands
 * work on page models through their properties and invokable methods. Those models exist only
 * after the home has reported a sub-account, so setup is retried on each page or home change.
 * Requests and contacts are then swept whenever rows are inserted, changed or reset, with sets of
 * handled keys keeping a repeated sweep from acting twice.
 */
#include "route/chat_test_route.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QSaveFile>
#include <QQuickItem>
#include <QVariant>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>

#include "route/accessible_tree.h"

namespace velaro::app {
namespace {

// Gives the first Qt Quick window among the top-level ones, or null if there is none, which the
// callers have to check.
QQuickWindow* chatTestRouteWindow() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (auto* quick = qobject_cast<QQuickWindow*>(window)) return quick;
  }
  return nullptr;
}

// The object name is matched by its beginning and the name by any part of it. An empty text is
// contained in every name, so a command without text asks for the object alone.
bool chatTestRouteHolds(const QJsonArray& nodes, const QString& object, const QString& text, bool focused) {
  return std::any_of(nodes.begin(), nodes.end(), [&](const QJsonValue& node) {
    return node[QStringLiteral("object")].toString().startsWith(object) &&
           node[QStringLiteral("name")].toString().contains(text) &&
           (!focused || node[QStringLiteral("focused")].toBool());
  });
}

// The first visible item under the item, itself included, by objectName.
QQuickItem* chatTestRouteItem(QQuickItem* item, const QString& object) {
  // An invisible item ends the search of its whole branch, because in Qt Quick its children are
  // not visible either. The name must match in full here, unlike the prefix match on the
  // accessibility tree.
  if (!item || !item->isVisible()) return nullptr;
  if (item->objectName() == object) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = chatTestRouteItem(child, object)) return found;
  }
  return nullptr;
}

// The value of a row's role, found by the role's QML name.
QVariant roleValue(const QAbstractItemModel& rows, int row, const QByteArray& name) {
  // Role names map number to name, so this is a reverse lookup. A name the model does not have
  // becomes role -1.
  return rows.data(rows.index(row, 0), rows.roleNames().key(name, -1));
}

// Calls `handler` whenever the rows change.
void onRowsChanged(QAbstractItemModel& rows, QObject* receiver, const std::function<void()>& handler) {
  // The receiver is the context of each connection, so the handler is no longer called once the
  // receiver or the model is gone. The handler takes no arguments, so it has to look through the
  // rows itself.
  QObject::connect(&rows, &QAbstractItemModel::rowsInserted, receiver, handler);
  QObject::connect(&rows, &QAbstractItemModel::dataChanged, receiver, handler);
  QObject::connect(&rows, &QAbstractItemModel::modelReset, receiver, handler);
}

}  // namespace

// The signal is known only as a string, and a string-based connect needs a slot rather than a
// lambda, hence fire(). The sender owns the hook, so callers create it with new and keep no
// pointer.
SignalHook::SignalHook(QObject& sender, const char* signal, std::function<void()> handler)
    : QObject(&sender), handler_(std::move(handler)) {
  connect(&sender, signal, this, SLOT(fire()));
}

ChatTestRoute::ChatTestRoute(ApplicationRoot& application)
    : QObject(&application), application_(application), input_(STDIN_FILENO, QSocketNotifier::Read) {
  connect(&input_, &QSocketNotifier::activated, this, &ChatTestRoute::readCommands);
  // The home is made by its page after the application's page changed.
  connect(&application_, &ApplicationRoot::pageChanged, this, &ChatTestRoute::follow, Qt::QueuedConnection);
  // The page may have changed before this connection existed, so the present state is looked at
  // once.
  follow();
}

// Once the home shows a sub-account, the route keeps the requests and the
// contacts of that sub-account in view.
void ChatTestRoute::follow() {
  // This runs many times, and each stage is passed only when it is still open: first the home is
  // taken and hooked, then the models are made once the home has an account. A set requests_ marks
  // the setup as done.
  if (!home_ && application_.home()) {
    home_ = application_.home();
    new SignalHook(*home_, SIGNAL(changed()), [this] { follow(); });
  }
  if (!home_ || home_->property("noAccount").toBool() || requests_) return;

  requestsPage_ = application_.newRequestsPage(this);
  requests_ = requestsPage_ ? qobject_cast<QAbstractItemModel*>(requestsPage_->property("rows").value<QObject*>())
                            : nullptr;
  contacts_ = qobject_cast<QAbstractItemModel*>(application_.newContacts(home_, this));
  if (!requests_ || !contacts_) {
    qWarning().noquote() << "test route: the pages could not be made";
    return;
  }
  onRowsChanged(*requests_, this, [this] { acceptRequests(); });
  onRowsChanged(*contacts_, this, [this] { tellFriends(); });
  qInfo().noquote() << "test route: ready";
  // Rows that were there before the connections gave no signal, so both models are swept once. The
  // ready line is logged first, so it comes before any friend line.
  acceptRequests();
  tellFriends();
}

// Takes at most 4096 bytes a call; the notifier fires again while more is waiting. A line may be
// split over reads, so the unfinished tail stays in pending_: "inv" followed by "ite\ngone x\n"
// runs "invite" and then "gone x". Decoding only whole lines also keeps a UTF-8 character split
// between two reads intact.
void ChatTestRoute::readCommands() {
  char buffer[4096];
  const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
  // A closed pipe stays readable, so an enabled notifier would fire without end. A read error
  // stops the commands in the same way.
  if (got <= 0) {
    input_.setEnabled(false);  // end of input: no more commands
    return;
  }
  pending_.append(buffer, got);
  qsizetype end = 0;
  while ((end = pending_.indexOf('\n')) >= 0) {
    const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
    pending_.remove(0, end + 1);
    if (!line.isEmpty()) run(line);
  }
}

void ChatTestRoute::run(const QString& line) {
  // The window commands come before the check for a sub-account, so they also work while there is
  // none.
  if (line.startsWith(QLatin1String("tree ")) || line.startsWith(QLatin1String("focused "))) {
    writeTreeOnceShown(line.section(QLatin1Char(' '), 1), line.startsWith(QLatin1String("focused ")));
    return;
  }
  const QString argument = line.section(QLatin1Char(' '), 1).trimmed();
  if (line.startsWith(QLatin1String("picture "))) {
    tellOnce([argument]() -> std::optional<QString> {
      QQuickWindow* window = chatTestRouteWindow();
      QQuickItem* output = window ? chatTestRouteItem(window->contentItem(), argument) : nullptr;
      auto* sink = output ? output->property("videoSink").value<QVideoSink*>() : nullptr;
      const QVideoFrame frame = sink ? sink->videoFrame() : QVideoFrame();
      // Nothing returned means ask again after the next frame. A missing window, item, sink or
      // picture all end up here as an invalid frame.
      if (!frame.isValid()) return std::nullopt;
      return QStringLiteral("picture %1 %2x%3").arg(argument).arg(frame.width()).arg(frame.height());
    });
    return;
  }
  if (line.startsWith(QLatin1String("still "))) {
    // By its middle, which stays put while a pulsing button grows and shrinks.
    tellOnce([argument, before = std::optional<QPoint>()]() mutable -> std::optional<QString> {
      QQuickWindow* window = chatTestRouteWindow();
      QQuickItem* item = window ? chatTestRouteItem(window->contentItem(), argument) : nullptr;
      if (!item) return std::nullopt;
      const QPoint now = item->mapRectToScene(item->boundingRect()).center().toPoint();
      // The first look only records the middle, since an empty optional equals no point. With
      // middles at x 300, 120, 0 and 0 the fourth look answers. Rounding to whole points ignores
      // smaller movement.
      if (before != now) {
        before = now;
        return std::nullopt;
      }
      return QStringLiteral("still ") + argument;
    });
    return;
  }
  if (line.startsWith(QLatin1String("gone "))) {
    tellOnce([argument]() -> std::optional<QString> {
      QQuickWindow* window = chatTestRouteWindow();
      // An item that was never there counts as gone too, so the answer can come at once.
      if (window && chatTestRouteItem(window->contentItem(), argument)) return std::nullopt;
      return QStringLiteral("gone ") + argument;
    });
    return;
  }
  // The commands below use the home and the application's pages, which are ready only after
  // follow() has made the models.
  if (!requests_) {
    qWarning().noquote() << "test route: no sub-account";
    return;
  }
  if (line == QLatin1String("invite")) {
    invite();
  } else if (line.startsWith(QLatin1String("befriend "))) {
    befriend(argument);
  } else if (line.startsWith(QLatin1String("open "))) {
    // As a chat row would: the chats section, then the conversation.
    QMetaObject::invokeMethod(home_, "select", Q_ARG(QString, QStringLiteral("chats")));
    QMetaObject::invokeMethod(home_, "open",
                              Q_ARG(QStringList, QStringList({QStringLiteral("chat"), argument, QString()})));
  } else {
    qWarning().noquote() << "test route: unknown command";
  }
}

void ChatTestRoute::invite() {
  // The page is made only to read its link and is then deleted. If it could not be made, the link
  // in the answer is empty.
  QObject* page = application_.newMyQr(false, this);
  const QString link = page ? page->property("qrText").toString() : QString();
  if (page) page->deleteLater();
  qInfo().noquote() << "test route: invite" << link;
}

// As the add-friend pane: the link is checked, then the request sent.
void ChatTestRoute::befriend(const QString& link) {
  QObject* pane = application_.newAddFriend(home_, this);
  if (!pane) {
    qWarning().noquote() << "test route: no add-friend pane";
    return;
  }
  // The pane reports every step through the same signal, so the flag tells them apart: the first
  // idle report with a result starts the sending, and the next idle one ends it. The flag is set
  // before "send" is invoked because that call may itself report a change.
  new SignalHook(*pane, SIGNAL(changed()), [pane, sending = false]() mutable {
    if (pane->property("busy").toBool()) return;
    if (sending) {
      qInfo().noquote() << "test route: asked";
      pane->deleteLater();
    } else if (pane->property("resultShown").toBool()) {
      sending = true;
      QMetaObject::invokeMethod(pane, "send");
    }
  });
  // Invoked after the hook is in place, so a check that finishes at once is still noticed.
  QMetaObject::invokeMethod(pane, "check", Q_ARG(QString, link));
}

// The file and the object are single words and the text is the rest: "out.json bubble_7 see you"
// looks for "see you" in an element starting with bubble_7. A path with a space would be cut.
void ChatTestRoute::writeTreeOnceShown(const QString& arguments, bool focused) {
  const QString file = arguments.section(QLatin1Char(' '), 0, 0);
  const QString object = arguments.section(QLatin1Char(' '), 1, 1);
  const QString text = focused ? QString() : arguments.section(QLatin1Char(' '), 2);
  QQuickWindow* window = chatTestRouteWindow();
  if (!window) {
    qWarning().noquote() << "test route: no window";
    return;
  }
  const auto written = [window, file, object, text, focused] {
    const QJsonArray nodes = accessibleTree(*window);
    if (!chatTestRouteHolds(nodes, object, text, focused)) return false;
    // QSaveFile puts the file in place only on commit, so a test waiting for it does not read half
    // a tree.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(nodes).toJson()) < 0 || !out.commit()) {
      qWarning().noquote() << "test route: the tree could not be written";
    } else {
      qInfo().noquote() << "test route: tree written";
    }
    // A failed write also counts as done; otherwise each later frame would try and warn again.
    return true;
  };
  // A new command replaces a tree wait that is still open. The other questions have their own
  // connection, so one of each kind can wait together.
  disconnect(treeWatch_);
  if (written()) return;
  treeWatch_ = connect(window, &QQuickWindow::frameSwapped, this, [this, written] {
    if (written()) disconnect(treeWatch_);
  });
}

void ChatTestRoute::tellOnce(std::function<std::optional<QString>()> check) {
  QQuickWindow* window = chatTestRouteWindow();
  if (!window) {
    qWarning().noquote() << "test route: no window";
    return;
  }
  const auto told = [check] {
    const std::optional<QString> said = check();
    if (said) qInfo().noquote() << "test route:" << *said;
    return said.has_value();
  };
  disconnect(tellWatch_);
  if (told()) return;
  // The copy of the check is taken after its first run, so what "still" recorded then is carried
  // into the later looks. With this route as context, the check runs in its thread even when the
  // render thread emits the signal.
  tellWatch_ = connect(window, &QQuickWindow::frameSwapped, this, [this, told] {
    if (told()) disconnect(tellWatch_);
  });
}

void ChatTestRoute::acceptRequests() {
  for (int row = 0; row < requests_->rowCount(); ++row) {
    const QString key = roleValue(*requests_, row, "key").toString();
    if (!roleValue(*requests_, row, "received").toBool() || accepting_.contains(key)) continue;
    // Noted before accepting, since the call may change rows and lead back here while the row
    // still reads as received.
    accepting_.insert(key);
    QMetaObject::invokeMethod(requestsPage_, "accept", Q_ARG(QString, key));
  }
}

void ChatTestRoute::tellFriends() {
  for (int row = 0; row < contacts_->rowCount(); ++row) {
    const QStringList paneKey = roleValue(*contacts_, row, "paneKey").toStringList();
    // Only keys of the form {"friend", id} count, and each id is logged once however often the
    // rows change.
    if (paneKey.size() != 2 || paneKey.first() != u"friend" || told_.contains(paneKey.last())) continue;
    told_.insert(paneKey.last());
    qInfo().noquote() << "test route: friend" << paneKey.last();
  }
}

}  // namespace velaro::app

#include "moc_chat_test_route.cpp"
