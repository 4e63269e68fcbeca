#pragma once

namespace velaro::app {

// The distance in metres between two points on the WGS-84 ellipsoid by
// Vincenty's inverse formula; NaN where the iteration does not settle
// (nearly antipodal points).
double vincentyDistance(double lat1, double lng1, double lat2, double lng2);

}  // namespace velaro::app
