#pragma once
// Links from the Auftragsplaner: rovena://oeffnen?url={address}&name={file name}. Whether a
// link really leads to a project file on the portal is decided here, before any request is
// sent; a link that fails any rule is refused as a whole.
#include <optional>
#include <string>
#include <string_view>

namespace uebergabe {

struct Portallink {
    std::string adresse;  // the project file's address in normal form
    std::string name;     // the display name: the `name` parameter, or "Projekt.rv3d"
};

inline constexpr std::string_view PORTAL_PFAD = "/api/rv3d/";
inline constexpr std::string_view NAME_OHNE_ANGABE = "Projekt.rv3d";

// The link's address and name, or nothing when the link is not one of the portal's: another
// scheme, a host other than "oeffnen", no `url` parameter, or an address `portaladresse`
// refuses. Parameters are form-decoded; the first occurrence of each counts.
std::optional<Portallink> lies_portallink(std::string_view link, std::string_view endung);

// An address the viewer may ask for project bytes, in normal form (scheme and host in lower
// case, default port and fragment dropped, blanks and bytes outside ASCII percent-encoded), or
// nothing. Allowed: https on a host ending with `endung` (a suffix beginning with a dot), or
// http/https on "localhost" and "127.0.0.1"; the path must begin with "/api/rv3d/" and must not
// leave it once the server has decoded it (no "." or ".." segments, no encoded "/" or ".", no
// backslash); no user name or password. Also applied to every redirect.
std::optional<std::string> portaladresse(std::string_view adresse, std::string_view endung);

}  // namespace uebergabe
