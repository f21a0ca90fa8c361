// National grid coordinates to a local origin, so that the plan's single-precision floats
// keep centimetres: x = Rechtswert − origin, y = Hochwert − origin, z = height − origin height.
//
// The reference system is the one the file states (DWA-M 150 GP002, ISYBAU CRSLage); without
// one it is recognised from the eastings: 8 digits before the point are UTM with the zone
// in front (32570396 → zone 32, 570396), 7 digits Gauß-Krüger (the first digit is the zone),
// 6 digits UTM without a zone. UTM eastings with a zone prefix lose it, so that files with and
// without the prefix fit together; the zone is kept in the origin.
#pragma once

#include <optional>
#include <vector>

#include "modell.hpp"

namespace rvimport {

struct Ursprung {
    double rechtswert = 0;
    double hochwert = 0;
    double hoehe = 0;
    Bezug bezug;
};

// The easting as the origin counts it (UTM without zone prefix).
double rechtswertOhneZone(const Bezug& bezug, double x);

// Centre of the points' extent, rounded to whole metres; the height is the highest cover (or
// point) height, rounded, so that the ground lies near 0.
Ursprung waehleUrsprung(Bezug bezug, const std::vector<Punkt>& punkte, const std::vector<double>& deckelHoehen);

}  // namespace rvimport
