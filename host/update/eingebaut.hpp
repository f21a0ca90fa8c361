#pragma once
// The self-updater's settings, fixed when the program is built.
#include <string_view>

namespace updater {

// Where the release manifest latest-viewer.json is fetched (https).
extern const std::string_view EINGEBAUTE_ADRESSE;
// The minisign public key packages must be signed with: base64 of its two-line text form.
extern const std::string_view EINGEBAUTER_SCHLUESSEL;
// The installer kind in the platform key "linux-{arch}-{kind}".
extern const std::string_view PAKETART;
// The Debian architecture of this build ("amd64"), in the name of its Debian package.
extern const std::string_view DEBIAN_ARCHITEKTUR;
// The installer kind of the Debian package in the platform key.
inline constexpr std::string_view DEBIAN_ART = "deb";
// The version of this program.
extern const std::string_view INSTALLIERTE_VERSION;

}  // namespace updater
