#pragma once
// minisign signatures over Ed25519: the public key in its published text form and the
// signature file with its trusted comment. Both the legacy form ("Ed", signing the content)
// and the pre-hashed form ("ED", signing the content's BLAKE2b-512) are accepted.
#include <array>
#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace updater {

using SchluesselId = std::array<unsigned char, 8>;

struct Schluessel {
    SchluesselId id{};
    std::array<unsigned char, 32> oeffentlich{};
};

// The key as a build setting: base64 of the two-line .pub file (152 characters). The bare
// key line of that file is accepted as well.
std::expected<Schluessel, std::string> lies_schluessel(std::string_view text);

struct Signatur {
    bool vorgehasht = false;
    SchluesselId id{};
    std::array<unsigned char, 64> wert{};
    std::string kommentar;  // the trusted comment, without "trusted comment: "
    std::array<unsigned char, 64> global{};
};

// A .minisig file's text, or that text in base64 (as release manifests usually carry it).
std::expected<Signatur, std::string> lies_signatur(std::string_view text);

// minisign's way of showing a key id: the id as one hex number, last byte
// first, without leading zeros.
std::string id_text(const SchluesselId& id);

// Checks content against a signature as it arrives piece by piece: the pre-hashed form hashes
// each piece at once, so nothing is read twice; the legacy form signs the whole content and
// is checked from the finished file.
class Pruefer {
public:
    Pruefer(Signatur signatur, Schluessel schluessel);
    ~Pruefer();
    Pruefer(const Pruefer&) = delete;
    Pruefer& operator=(const Pruefer&) = delete;

    void nimm(std::span<const char> stueck);
    // `datei`: the file that holds exactly the pieces given to nimm (read only in the legacy form).
    std::expected<void, std::string> pruefe(int datei);

private:
    struct Zustand;
    Signatur signatur_;
    Schluessel schluessel_;
    std::unique_ptr<Zustand> zustand_;
};

}  // namespace updater
