#pragma once

#include <QQuickItem>
#include <QRectF>
#include <cmath>
#include <optional>

// What the tests of the phone's picture flights measure.
namespace velaro::app::testing {

inline QRectF sceneBox(const QQuickItem* item) {
  return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// How far along the straight way from one box to the other `at` lies, when
// its four edges all lie that far along (within a pixel); none otherwise.
inline std::optional<qreal> partOfWay(const QRectF& from, const QRectF& to, const QRectF& at) {
  const qreal edges[][3] = {{from.left(), to.left(), at.left()},
                            {from.top(), to.top(), at.top()},
                            {from.right(), to.right(), at.right()},
                            {from.bottom(), to.bottom(), at.bottom()}};
  const qreal(*widest)[3] = &edges[0];
  for (const auto& edge : edges) {
    if (std::abs(edge[1] - edge[0]) > std::abs((*widest)[1] - (*widest)[0])) widest = &edge;
  }
  if (std::abs((*widest)[1] - (*widest)[0]) < 1) return std::nullopt;
  const qreal part = ((*widest)[2] - (*widest)[0]) / ((*widest)[1] - (*widest)[0]);
  for (const auto& edge : edges) {
    if (std::abs(edge[0] + (edge[1] - edge[0]) * part - edge[2]) > 1) return std::nullopt;
  }
  return part;
}

}  // namespace velaro::app::testing
