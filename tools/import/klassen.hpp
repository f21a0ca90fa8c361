// The damage class A/B/C of the data model from the condition classes 0–5 of the file.
//
// Both schemes are first turned into one severity 0 (no defect) … 5 (worst):
//   DWA-M 149-3 (0 is the worst):  severity = 5 − class
//   ISYBAU (5 is the worst):       severity = class
// then, over the observation's overall class and its protection goals, the worst counts:
//   severity 5 or 4 → "A" (sehr stark), 3 or 2 → "B" (mittel), 1 → "C" (sehr gering),
//   0 → no class (no defect).
// A class letter the file gives itself (DWA-M 150 HZ011 "A", "B", "C") is kept as it is.
#pragma once

#include <optional>
#include <string>

#include "modell.hpp"

namespace rvimport {

std::optional<int> schwere(Schema schema, int klasse);
std::optional<std::string> klasseAus(const Zustandsklassen& k);
std::string schemaName(Schema schema);

}  // namespace rvimport
