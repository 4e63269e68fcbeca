/*
 * Computes the ellipsoidal distance by iterating on lambda, the longitude difference on an
 * auxiliary sphere, until it settles, then scaling the angular distance to metres with a series
 * correction. It keeps no state and takes its arguments in degrees.
 */
#include "places/geodesic.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace velaro::app {

double vincentyDistance(double lat1, double lng1, double lat2, double lng2) {
  constexpr double a = 6378137.0;
  constexpr double f = 1 / 298.257223563;
  constexpr double b = (1 - f) * a;
  constexpr double radians = std::numbers::pi / 180;
  const double L = (lng2 - lng1) * radians;
  // Reduced latitudes carry the points onto the auxiliary sphere; they equal the geographic ones
  // at the equator.
  const double U1 = std::atan((1 - f) * std::tan(lat1 * radians));
  const double U2 = std::atan((1 - f) * std::tan(lat2 * radians));
  const double sinU1 = std::sin(U1), cosU1 = std::cos(U1);
  const double sinU2 = std::sin(U2), cosU2 = std::cos(U2);

  double lambda = L;
  double sinSigma = 0, cosSigma = 0, sigma = 0, cosSqAlpha = 0, cos2SigmaM = 0;
  for (int iteration = 0;; ++iteration) {
    // Bounds the loop where lambda keeps swinging; NaN input also ends here, because its
    // comparisons are false.
    if (iteration == 200) return std::numeric_limits<double>::quiet_NaN();
    const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
    sinSigma = std::hypot(cosU2 * sinLambda, cosU1 * sinU2 - sinU1 * cosU2 * cosLambda);
    // Must come before the division by sinSigma below.
    if (sinSigma == 0) return 0;  // the same point
    cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
    sigma = std::atan2(sinSigma, cosSigma);
    const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
    cosSqAlpha = 1 - sinAlpha * sinAlpha;
    // Both points on the equator: the geodesic runs along it.
    cos2SigmaM = cosSqAlpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cosSqAlpha : 0;
    const double C = f / 16 * cosSqAlpha * (4 + f * (4 - 3 * cosSqAlpha));
    const double previous = lambda;
    lambda = L + (1 - C) * f * sinAlpha *
                     (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
    // In radians, about 6 micrometres along the equator.
    if (std::abs(lambda - previous) < 1e-12) break;
  }
  // For one degree along the equator cosSqAlpha is 0, so A is 1, B is 0 and the result is b *
  // sigma, about 111319.49 m.
  const double uSq = cosSqAlpha * (a * a - b * b) / (b * b);
  const double A = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
  const double B = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));
  const double deltaSigma =
      B * sinSigma *
      (cos2SigmaM + B / 4 *
                        (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM) -
                         B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) * (-3 + 4 * cos2SigmaM * cos2SigmaM)));
  return b * A * (sigma - deltaSigma);
}

}  // namespace velaro::app
