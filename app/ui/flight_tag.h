#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velaro::app {

// Names an item as one end of a picture's flight between two layers of the
// phone (QML: FlightTag.name: "media-" + id). While a flight is in the air
// both ends are away: the item's opacity is the flight's then, and `away`
// tells an item that draws the picture elsewhere (the viewer's frame).
class FlightTag : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("attached to the items that fly")
  QML_ATTACHED(FlightTag)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  // The picture that flies from or to here (a QImage); optional.
  Q_PROPERTY(QVariant picture READ picture WRITE setPicture NOTIFY pictureChanged)
  Q_PROPERTY(bool away READ away NOTIFY awayChanged)

 public:
  explicit FlightTag(QObject* parent);
  ~FlightTag() override;
  static FlightTag* qmlAttachedProperties(QObject* object) { return new FlightTag(object); }

  QString name() const { return name_; }
  void setName(const QString& name);
  QVariant picture() const { return picture_; }
  void setPicture(const QVariant& picture);
  bool away() const { return away_; }
  void setAway(bool away);
  QQuickItem* item() const { return qobject_cast<QQuickItem*>(parent()); }

  // The shown item of that name inside `within`, else null; in a layer
  // that is `leaving`, any item of that name.
  static FlightTag* find(const QString& name, const QQuickItem* within, bool leaving);
  static bool shownIn(const QQuickItem* item, const QQuickItem* within, bool leaving);

 signals:
  void nameChanged();
  void pictureChanged();
  void awayChanged();

 private:
  QString name_;
  QVariant picture_;
  bool away_ = false;
  qreal opacity_ = 1;
};

// One flight of a picture in a straight line from a tagged item of one layer
// to the item of the same name in another, in the coordinates of `space`.
// Both ends are looked up again at every step, so the flight ends where the
// item is then; an end that goes or leaves the view keeps its last place and
// the flight is lost: the picture fades out rather than land.
class FlightPath : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QRectF rect READ rect NOTIFY moved)
  Q_PROPERTY(qreal radius READ radius NOTIFY moved)
  Q_PROPERTY(QVariant picture READ picture NOTIFY moved)
  Q_PROPERTY(bool flying READ flying NOTIFY moved)
  Q_PROPERTY(bool lost READ lost NOTIFY moved)

 public:
  using QObject::QObject;
  ~FlightPath() override { land(); }

  QRectF rect() const { return rect_; }
  qreal radius() const { return radius_; }
  QVariant picture() const { return picture_; }
  bool flying() const { return flying_; }
  bool lost() const { return lost_; }

  // Takes off from the item named so in `from` towards the one in `to`.
  // Into the viewer, its picture flies and its frame may come only with the
  // first steps (its pages are laid out then); out of it, its picture flies
  // too, and a `to` that shows no such item makes a lost flight that fades
  // where it took off. False, and nothing away, when `from` shows none.
  Q_INVOKABLE bool takeOff(const QString& name, QQuickItem* from, QQuickItem* to, QQuickItem* space,
                           bool intoViewer);
  // The place at that part of the way, 0 at the start and 1 at the end.
  Q_INVOKABLE void moveTo(qreal part);
  // Both ends shown again.
  Q_INVOKABLE void land();

  // The rectangle that part of the straight way from one to the other.
  static QRectF between(const QRectF& from, const QRectF& to, qreal part);
  // The item's box in `space` while some of it shows through the boxes of
  // the views and clipping items around it and the window; else none.
  static std::optional<QRectF> shownBox(const QQuickItem* item, const QQuickItem* space);

 signals:
  void moved();

 private:
  struct End {
    QPointer<QQuickItem> layer;
    QPointer<FlightTag> tag;
    bool leaving = false;
    QRectF box;
    qreal radius = 0;
  };
  // Looks the end up again; false once it is gone or out of view.
  bool follow(End& end);
  void takePicture();

  QString name_;
  QPointer<QQuickItem> space_;
  End from_;
  End to_;
  QRectF rect_;
  qreal radius_ = 0;
  QVariant picture_;
  bool intoViewer_ = false;
  bool flying_ = false;
  bool lost_ = false;
};

}  // namespace velaro::app
