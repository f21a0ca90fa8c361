#pragma once
// Semantic versions as releases are numbered: MAJOR.MINOR.PATCH, an optional pre-release after
// "-" and optional build metadata after "+", ordered by the rules of semver.org.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

struct Version {
    std::string major, minor, patch;  // digits, without leading zeros
    std::vector<std::string> vorab;   // pre-release identifiers; empty for a release
};

std::expected<Version, std::string> lies_version(std::string_view text);

// <0, 0, >0 as a is lower than, equal to or higher than b. Build metadata plays no part.
int vergleiche(const Version& a, const Version& b);

}  // namespace updater
