/*
 * Completes the reference system and zone from the first point's easting, then places the origin
 * in the middle of the points' bounding box. The order matters: zone prefixes are dropped
 * according to the system settled first.
 */
#include "koordinaten.hpp"

#include <algorithm>
#include <cmath>

namespace rvimport {

double rechtswertOhneZone(const Bezug& bezug, double x) {
    if (bezug.system == "UTM" && x >= 1e7) return std::fmod(x, 1e6);
    return x;
}

Ursprung waehleUrsprung(Bezug bezug, const std::vector<Punkt>& punkte, const std::vector<double>& deckelHoehen) {
    Ursprung u;
    if (!punkte.empty() && bezug.system.empty()) {
        double x = std::fabs(punkte.front().x);
        if (x >= 1e7 && x < 1e8) bezug.system = "UTM";
        else if (x >= 1e6 && x < 1e7) bezug.system = "GK";
        else if (x >= 1e5 && x < 1e6) bezug.system = "UTM";
    }
    // Reads the zone from the easting with its prefix still on: 32570396 / 1e6 truncates to 32,
    // while a six-digit easting leaves the zone unset.
    if (!punkte.empty() && !bezug.zone) {
        double x = punkte.front().x;
        if (bezug.system == "UTM" && x >= 1e7 && x < 1e8) bezug.zone = static_cast<int>(x / 1e6);
        if (bezug.system == "GK" && x >= 1e6 && x < 1e7) bezug.zone = static_cast<int>(x / 1e6);
    }
    u.bezug = bezug;
    if (punkte.empty()) return u;
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    std::optional<double> hoch;
    for (const Punkt& p : punkte) {
        double x = rechtswertOhneZone(bezug, p.x);
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
        if (p.z) hoch = std::max(hoch.value_or(-INFINITY), *p.z);
    }
    // Cover heights, when there are any, replace the highest point height and do not compete with
    // it.
    if (!deckelHoehen.empty()) hoch = *std::max_element(deckelHoehen.begin(), deckelHoehen.end());
    u.rechtswert = std::round((x0 + x1) / 2);
    u.hochwert = std::round((y0 + y1) / 2);
    u.hoehe = hoch ? std::round(*hoch) : 0;
    return u;
}

}  // namespace rvimport
