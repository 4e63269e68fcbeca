/*
 * Flies a picture between two items that carry the same name in different layers. Tags register by
 * name in one hash for the process; takeOff finds both ends there, puts them away and starts,
 * moveTo measures them again and interpolates box and radius, and land shows them again. Reaching
 * part 1 does not end the flight: the caller has to call land, though a new takeOff and the
 * destructor do so too.
 */
#include "ui/flight_tag.h"

#include <QImage>
#include <QMultiHash>
#include <QQuickWindow>

namespace velaro::app {
namespace {

// Every named tag of the process, by name; the UI thread's only.
QMultiHash<QString, FlightTag*>& tagsByName() {
  static QMultiHash<QString, FlightTag*> tags;
  return tags;
}

bool holdsPicture(const QVariant& picture) {
  return picture.canConvert<QImage>() && !picture.value<QImage>().isNull();
}

}  // namespace

FlightTag::FlightTag(QObject* parent) : QObject(parent) {}

FlightTag::~FlightTag() {
  // Removes this tag's entry alone; others of the same name stay registered.
  if (!name_.isEmpty()) tagsByName().remove(name_, this);
}

void FlightTag::setName(const QString& name) {
  if (name == name_) return;
  if (!name_.isEmpty()) tagsByName().remove(name_, this);
  name_ = name;
  if (!name_.isEmpty()) tagsByName().insert(name_, this);
  emit nameChanged();
}

void FlightTag::setPicture(const QVariant& picture) {
  picture_ = picture;
  emit pictureChanged();
}

void FlightTag::setAway(bool away) {
  // Also guards the saved opacity: a second call with true would store the 0 set by the first, and
  // the item would stay invisible after landing.
  if (away == away_) return;
  away_ = away;
  if (QQuickItem* shown = item()) {
    if (away) opacity_ = shown->opacity();
    shown->setOpacity(away ? 0 : opacity_);
  }
  emit awayChanged();
}

FlightTag* FlightTag::find(const QString& name, const QQuickItem* within, bool leaving) {
  if (!within || name.isEmpty()) return nullptr;
  const auto [first, last] = tagsByName().equal_range(name);
  for (auto at = first; at != last; ++at) {
    QQuickItem* item = (*at)->item();
    if (item && shownIn(item, within, leaving)) return *at;
  }
  return nullptr;
}

bool FlightTag::shownIn(const QQuickItem* item, const QQuickItem* within, bool leaving) {
  // A layer on its way out is hidden already: what it held counts as shown.
  return within->isAncestorOf(item) && (leaving || item->isVisible());
}

QRectF FlightPath::between(const QRectF& from, const QRectF& to, qreal part) {
  const auto on = [part](qreal a, qreal b) { return a + (b - a) * part; };
  // Each edge moves on its own, so the size changes along with the place: a left edge going from
  // 100 to 200 is at 125 for part 0.25.
  return QRectF(QPointF(on(from.left(), to.left()), on(from.top(), to.top())),
                QPointF(on(from.right(), to.right()), on(from.bottom(), to.bottom())));
}

std::optional<QRectF> FlightPath::shownBox(const QQuickItem* item, const QQuickItem* space) {
  if (!item || !space || item->width() <= 0 || item->height() <= 0) return std::nullopt;
  const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  QRectF shown = box;
  if (const QQuickWindow* window = item->window()) shown &= QRectF(QPointF(0, 0), window->size());
  // The clipping only decides whether anything shows. An item scrolled half out of a view still
  // yields its whole box, so the flight keeps the picture's full size. Flickables count even when
  // their clip is off.
  for (const QQuickItem* around = item->parentItem(); around; around = around->parentItem()) {
    if (around->clip() || around->inherits("QQuickFlickable"))
      shown &= around->mapRectToScene(QRectF(0, 0, around->width(), around->height()));
  }
  if (shown.isEmpty()) return std::nullopt;
  return space->mapRectFromScene(box);
}

bool FlightPath::takeOff(const QString& name, QQuickItem* from, QQuickItem* to, QQuickItem* space,
                         bool intoViewer) {
  // Ends a flight still in the air first, or its two items would stay away once from_ and to_ are
  // overwritten.
  land();
  picture_ = QVariant();
  name_ = name;
  space_ = space;
  intoViewer_ = intoViewer;
  from_ = End{.layer = from, .tag = FlightTag::find(name, from, !intoViewer), .leaving = !intoViewer};
  to_ = End{.layer = to, .tag = FlightTag::find(name, to, false)};
  if (!follow(from_)) {
    from_ = {};
    to_ = {};
    return false;
  }
  const bool landing = follow(to_);
  // Out of the viewer, a target out of view is dropped so that it is not put away. Into the viewer
  // the tag is kept, as the frame may get its size later.
  if (!landing && !intoViewer) to_.tag = nullptr;
  lost_ = !landing && !intoViewer;
  if (!landing) {
    // With no target yet the way has no length, so the picture rests at its start until moveTo
    // finds the frame.
    to_.box = from_.box;
    to_.radius = from_.radius;
  }
  from_.tag->setAway(true);
  if (to_.tag) to_.tag->setAway(true);
  takePicture();
  flying_ = true;
  rect_ = from_.box;
  radius_ = from_.radius;
  emit moved();
  return true;
}

void FlightPath::moveTo(qreal part) {
  if (!flying_) return;
  // The result is not needed: when the start is gone, its last box still serves. Only the target's
  // end makes a flight lost, and it stays lost until the next takeOff.
  follow(from_);
  if (!lost_) {
    if (!to_.tag) {
      // The viewer's frame, laid out with its first steps.
      to_.tag = FlightTag::find(name_, to_.layer, false);
      if (to_.tag) to_.tag->setAway(true);
      takePicture();
    }
    if (to_.tag && !follow(to_)) lost_ = true;
  }
  rect_ = between(from_.box, to_.box, part);
  radius_ = from_.radius + (to_.radius - from_.radius) * part;
  emit moved();
}

void FlightPath::land() {
  if (from_.tag) from_.tag->setAway(false);
  if (to_.tag) to_.tag->setAway(false);
  // Clearing the ends makes a repeated call do nothing; rect_, radius_ and picture_ keep their
  // last values.
  from_ = {};
  to_ = {};
  if (!flying_) return;
  flying_ = false;
  emit moved();
}

bool FlightPath::follow(End& end) {
  if (!end.tag || !end.layer || !space_) return false;
  const QQuickItem* item = end.tag->item();
  if (!item || !FlightTag::shownIn(item, end.layer, end.leaving)) return false;
  const std::optional<QRectF> box = shownBox(item, space_);
  if (!box) return false;
  // Written only after the checks above have passed, so a failed look leaves the last known place.
  // An item without a radius property counts as 0.
  end.box = *box;
  end.radius = item->property("radius").toReal();
  return true;
}

void FlightPath::takePicture() {
  // The viewer's picture is preferred in both directions, then the page's. If neither holds one,
  // picture_ stays as it was.
  const FlightTag* viewer = intoViewer_ ? to_.tag.data() : from_.tag.data();
  const FlightTag* page = intoViewer_ ? from_.tag.data() : to_.tag.data();
  if (viewer && holdsPicture(viewer->picture())) picture_ = viewer->picture();
  else if (page && holdsPicture(page->picture())) picture_ = page->picture();
}

}  // namespace velaro::app
