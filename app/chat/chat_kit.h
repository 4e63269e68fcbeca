#pragma once

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velaro::app::chat {

// The rules of the shared chat elements (QML singleton "ChatKit").
class ChatKit : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  Q_INVOKABLE static QColor sidAvatarColor(const QString& seed);
  Q_INVOKABLE static QString avatarLetter(const QString& label);
  // The preset's picture file in the host's data folder; empty for an unknown id.
  Q_INVOKABLE static QString presetAvatarFile(const QString& id);

  Q_INVOKABLE static QString siteLetter(const QString& address);
  Q_INVOKABLE static QColor siteLetterColor(const QString& address);
  Q_INVOKABLE static QColor linkColor(bool dark);
  // The page's name when known, else the site name.
  Q_INVOKABLE static QString linkTitle(const QString& address, const QString& pageName);
  Q_INVOKABLE static QString linkDisplay(const QString& address);

  // The nudge line's pieces, each {text, sid} (sid empty for plain text).
  // Without names (null) the stored text stays as it is.
  Q_INVOKABLE static QVariantList nudgePieces(const QString& storedText, const QStringList& participants,
                                              const QString& viewerSid, const QVariant& names);
  Q_INVOKABLE static double nudgeShakeAngle(double progress);

  // A tap on a pill tab changes the selection unless it is the selected one.
  Q_INVOKABLE static bool tabTapChanges(int selected, int tapped) { return selected != tapped; }
};

}  // namespace velaro::app::chat
