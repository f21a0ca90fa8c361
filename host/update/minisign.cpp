/*
 * Reads minisign keys and signatures from their text forms and checks a package against them.
 * `lies_schluessel` and `lies_signatur` verify lengths and markers and copy the bytes into
 * fixed-size structures, from which a `Pruefer` is built. The `Pruefer` takes the pieces in order
 * through `nimm`, and `pruefe` then compares the key ids, checks the content signature and last
 * the signature over the trusted comment. The parsers and the constructor each make sure libsodium
 * is initialised first.
 */
#include "update/minisign.hpp"

#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace updater {

namespace {

void sodium_bereit() {
    static std::once_flag einmal;
    std::call_once(einmal, [] {
        if (sodium_init() < 0) std::abort();  // no randomness source: nothing cryptographic can work
    });
}

std::optional<std::vector<unsigned char>> base64(std::string_view text) {
    // Room for three bytes per four characters, plus a margin for an incomplete last group: 152
    // characters reserve 117 bytes and decode to at most 114.
    std::vector<unsigned char> bytes(text.size() / 4 * 3 + 3);
    std::size_t laenge = 0;
    const char* ende = nullptr;
    // Given an end pointer, libsodium stops at the first foreign character and still reports
    // success. Comparing `ende` with the end of the text is what rejects trailing garbage.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &laenge, &ende,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        ende != text.data() + text.size()) {
        return std::nullopt;
    }
    bytes.resize(laenge);
    return bytes;
}

std::string_view ohne_zeilenende(std::string_view zeile) {
    while (!zeile.empty() && (zeile.back() == '\r' || zeile.back() == '\n')) zeile.remove_suffix(1);
    return zeile;
}

// Lines of a text, the last one also without a line break.
std::vector<std::string_view> zeilen(std::string_view text) {
    // The views point into `text`, whose owner must outlive them. A final line break adds no empty
    // line: "a\nb\n" gives two lines, which the exact line counts in the parsers rely on.
    std::vector<std::string_view> z;
    while (!text.empty()) {
        const auto ende = text.find('\n');
        z.push_back(ohne_zeilenende(text.substr(0, ende)));
        if (ende == std::string_view::npos) break;
        text.remove_prefix(ende + 1);
    }
    return z;
}

// The blank at the end of `VERTRAUT` matters, since its length is used to cut the prefix off the
// comment.
constexpr std::string_view KOMMENTAR = "untrusted comment:";
constexpr std::string_view VERTRAUT = "trusted comment: ";

}  // namespace

std::string id_text(const SchluesselId& id) {
    // minisign prints the id as one little-endian number in hex, so without leading zeros; the
    // user compares our message with its output, so it has to read the same.
    std::uint64_t zahl = 0;
    // Runs from the last byte to the first, so byte 0 ends up lowest: 01 02 followed by six zero
    // bytes becomes 0x0201 and prints as "201". Sixteen hex digits and the NUL fill `text` at
    // most.
    for (auto i = id.size(); i-- > 0;) zahl = zahl << 8 | id[i];
    char text[17];
    std::snprintf(text, sizeof text, "%" PRIX64, zahl);
    return text;
}

std::expected<Schluessel, std::string> lies_schluessel(std::string_view text) {
    sodium_bereit();
    const auto fehler = std::unexpected(std::string("kein minisign-Schlüssel"));
    std::string zeile(text);
    // A bare key line is recognised by its start: its first two bytes 'E' and 'd' encode to "RW"
    // in base64.
    if (!text.starts_with("RW")) {
        // base64 of the .pub file: the key is its second line.
        const auto datei = base64(text);
        if (!datei) return fehler;
        const auto z = zeilen(std::string_view(reinterpret_cast<const char*>(datei->data()), datei->size()));
        if (z.size() != 2 || !z[0].starts_with(KOMMENTAR)) return fehler;
        // This copies the line, because `z` and the decoded file it points into end with this
        // block.
        zeile = z[1];
    }
    const auto bytes = base64(zeile);
    // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the public key, which gives
    // the offsets 2 and 10 below.
    if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') return fehler;
    Schluessel schluessel;
    std::memcpy(schluessel.id.data(), bytes->data() + 2, 8);
    std::memcpy(schluessel.oeffentlich.data(), bytes->data() + 10, 32);
    return schluessel;
}

std::expected<Signatur, std::string> lies_signatur(std::string_view text) {
    sodium_bereit();
    const auto fehler = std::unexpected(std::string("die Signatur ist nicht lesbar"));
    std::string klartext(text);
    if (!text.starts_with(KOMMENTAR)) {
        // Line ends and blanks at the end have to go first, because `base64` accepts only a text
        // it can decode to its last character.
        std::string_view kern = text;
        while (!kern.empty() && (kern.back() == '\n' || kern.back() == '\r' || kern.back() == ' ')) kern.remove_suffix(1);
        const auto bytes = base64(kern);
        if (!bytes) return fehler;
        klartext.assign(bytes->begin(), bytes->end());
    }
    const auto z = zeilen(klartext);
    // The four lines are the untrusted comment, the signature, the trusted comment and the global
    // signature.
    if (z.size() != 4 || !z[0].starts_with(KOMMENTAR) || !z[2].starts_with(VERTRAUT)) return fehler;
    const auto sig = base64(z[1]);
    const auto global = base64(z[3]);
    // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the Ed25519 signature. The
    // global signature stands alone with its 64.
    if (!sig || sig->size() != 74 || !global || global->size() != 64) return fehler;
    Signatur signatur;
    if ((*sig)[0] == 'E' && (*sig)[1] == 'd') {
        signatur.vorgehasht = false;
    } else if ((*sig)[0] == 'E' && (*sig)[1] == 'D') {
        signatur.vorgehasht = true;
    } else {
        return std::unexpected(std::string("die Signatur nutzt ein unbekanntes Verfahren"));
    }
    std::memcpy(signatur.id.data(), sig->data() + 2, 8);
    std::memcpy(signatur.wert.data(), sig->data() + 10, 64);
    // The prefix is dropped because the global signature covers only the text after it.
    signatur.kommentar = std::string(z[2].substr(VERTRAUT.size()));
    std::memcpy(signatur.global.data(), global->data(), 64);
    return signatur;
}

struct Pruefer::Zustand {
    crypto_generichash_state hash;
};

Pruefer::Pruefer(Signatur signatur, Schluessel schluessel)
    : signatur_(std::move(signatur)), schluessel_(schluessel), zustand_(std::make_unique<Zustand>()) {
    sodium_bereit();
    crypto_generichash_init(&zustand_->hash, nullptr, 0, crypto_generichash_BYTES_MAX);
}

// Defined here because destroying the `unique_ptr` needs the complete `Zustand`, which the header
// only declares.
Pruefer::~Pruefer() = default;

// The order of the pieces matters, since they feed one running hash. In the legacy form they are
// ignored and `pruefe` reads the file instead.
void Pruefer::nimm(std::span<const char> stueck) {
    if (signatur_.vorgehasht) {
        crypto_generichash_update(&zustand_->hash, reinterpret_cast<const unsigned char*>(stueck.data()), stueck.size());
    }
}

std::expected<void, std::string> Pruefer::pruefe(int datei) {
    // Comparing the ids first gives a message that names both keys, where the check below could
    // only say that the signature does not fit.
    if (signatur_.id != schluessel_.id) {
        return std::unexpected("die Signatur stammt von einem anderen Schlüssel (" + id_text(signatur_.id) +
                               " statt " + id_text(schluessel_.id) + ")");
    }
    const auto falsch = std::unexpected(std::string("die Signatur passt nicht zum Paket"));
    if (signatur_.vorgehasht) {
        unsigned char hash[crypto_generichash_BYTES_MAX];
        // This finishes the running hash, so `pruefe` belongs after the last `nimm` and is called
        // once per object. The 64-byte hash is itself the signed message.
        crypto_generichash_final(&zustand_->hash, hash, sizeof hash);
        if (crypto_sign_verify_detached(signatur_.wert.data(), hash, sizeof hash, schluessel_.oeffentlich.data()) != 0) {
            return falsch;
        }
    } else {
        // The legacy form signs the content itself, which Ed25519 needs as one piece: the file
        // is mapped, so its pages stay in the page cache rather than on the heap.
        struct stat info {};
        if (::fstat(datei, &info) != 0) return std::unexpected(std::string("das Paket ist nicht lesbar"));
        const auto groesse = static_cast<std::size_t>(info.st_size);
        // `mmap` refuses a length of zero, so an empty file is not mapped and is checked as an
        // empty message instead.
        void* inhalt = groesse ? ::mmap(nullptr, groesse, PROT_READ, MAP_PRIVATE, datei, 0) : nullptr;
        if (groesse && inhalt == MAP_FAILED) return std::unexpected(std::string("das Paket ist nicht lesbar"));
        const int gueltig = crypto_sign_verify_detached(
            signatur_.wert.data(), groesse ? static_cast<const unsigned char*>(inhalt) : reinterpret_cast<const unsigned char*>(""),
            groesse, schluessel_.oeffentlich.data());
        // Unmapped before the result is looked at, so that both outcomes release the mapping.
        if (groesse) ::munmap(inhalt, groesse);
        if (gueltig != 0) return falsch;
    }
    // The trusted comment is signed together with the signature: a changed comment fails here.
    std::vector<unsigned char> global(signatur_.wert.begin(), signatur_.wert.end());
    // The signed message is the 64 signature bytes followed directly by the comment without its
    // line end: a comment of 20 bytes makes 84.
    global.insert(global.end(), signatur_.kommentar.begin(), signatur_.kommentar.end());
    if (crypto_sign_verify_detached(signatur_.global.data(), global.data(), global.size(),
                                    schluessel_.oeffentlich.data()) != 0) {
        return std::unexpected(std::string("der vertrauenswürdige Kommentar der Signatur ist verfälscht"));
    }
    return {};
}

}  // namespace updater
