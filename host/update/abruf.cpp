/*
 * Fetches over HTTP with libcurl, blocking the calling thread until the transfer ends. lade and
 * hole_text share ruf_ab, which sets up a fresh handle and lets bei_daten pass each piece to the
 * Ladeziel. An error text from the receiver stops the transfer and takes precedence over curl's
 * own error.
 */
#include "update/abruf.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <optional>

#include "update/eingebaut.hpp"

namespace updater {

namespace {

constexpr long ZEITLIMIT_S = 30;
constexpr std::size_t BESCHREIBUNG_HOECHSTENS = 1 << 20;

struct CurlLoeschen {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using Curl = std::unique_ptr<CURL, CurlLoeschen>;

// The buffer needs CURL_ERROR_SIZE bytes and must live as long as the handle, which keeps the
// pointer. Certificate checks stay at libcurl's default, which is on.
Curl neuer_abruf(const std::string& url, char* fehlerpuffer) {
    static std::once_flag einmal;
    // Global setup has to be done before the first handle exists; call_once covers several threads
    // starting at the same time.
    std::call_once(einmal, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    static const std::string kennung = "Rovena Viewer/" + std::string(INSTALLIERTE_VERSION);
    Curl c(curl_easy_init());
    if (!c) return c;
    curl_easy_setopt(c.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, fehlerpuffer);
    curl_easy_setopt(c.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, ZEITLIMIT_S);
    // A status of 400 or above fails the transfer, so an error page is not taken for a manifest or
    // package.
    curl_easy_setopt(c.get(), CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for timeouts, which would affect the whole process.
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.get(), CURLOPT_USERAGENT, kennung.c_str());
    return c;
}

std::string fehlertext(CURL* c, CURLcode code, const char* puffer) {
    if (code == CURLE_HTTP_RETURNED_ERROR) {
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        return "HTTP-Status " + std::to_string(status);
    }
    // The buffer stays empty when curl has no details; the general text for the code stands in.
    return puffer[0] ? std::string(puffer) : std::string(curl_easy_strerror(code));
}

struct Empfang {
    CURL* curl;
    const Ladeziel* ziel;
    bool laenge_gemeldet = false;
    std::optional<std::string> abbruch;
};

// libcurl passes 1 as the unnamed size, so `anzahl` is the number of bytes.
std::size_t bei_daten(char* daten, std::size_t, std::size_t anzahl, void* nutzer) {
    auto& empfang = *static_cast<Empfang*>(nutzer);
    if (!empfang.laenge_gemeldet) {
        // Set whether or not a length is known, so the question is asked just once; -1 means the
        // server announced none.
        empfang.laenge_gemeldet = true;
        curl_off_t laenge = -1;
        if (curl_easy_getinfo(empfang.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &laenge) == CURLE_OK && laenge >= 0) {
            empfang.ziel->laenge(static_cast<std::uint64_t>(laenge));
        }
    }
    if (auto ok = empfang.ziel->stueck({daten, anzahl}); !ok) {
        empfang.abbruch = ok.error();
        // Makes curl_easy_perform return with a write error; the receiver's own text waits in
        // `abbruch`.
        return CURL_WRITEFUNC_ERROR;
    }
    return anzahl;
}

// One transfer into `ziel`. The manifest must arrive within the time limit as a whole; a large
// package may take long on a slow line, only a stalled one is given up.
std::expected<void, std::string> ruf_ab(const std::string& url, const Ladeziel& ziel, bool ganz_im_zeitlimit) {
    // Declared before the handle and therefore destroyed after it.
    char puffer[CURL_ERROR_SIZE] = {};
    Curl c = neuer_abruf(url, puffer);
    if (!c) return std::unexpected(std::string("libcurl ist nicht bereit"));
    Empfang empfang{.curl = c.get(), .ziel = &ziel, .laenge_gemeldet = false, .abbruch = std::nullopt};
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, bei_daten);
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &empfang);
    // Large pieces: fewer writes and hash calls per megabyte of package.
    curl_easy_setopt(c.get(), CURLOPT_BUFFERSIZE, 512L * 1024);
    if (ganz_im_zeitlimit) {
        curl_easy_setopt(c.get(), CURLOPT_TIMEOUT, ZEITLIMIT_S);
    } else {
        curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_TIME, ZEITLIMIT_S);
    }
    const CURLcode code = curl_easy_perform(c.get());
    if (empfang.abbruch) return std::unexpected(*empfang.abbruch);
    if (code != CURLE_OK) return std::unexpected(fehlertext(c.get(), code, puffer));
    return {};
}

}  // namespace

std::expected<void, std::string> lade(const std::string& url, const Ladeziel& ziel) { return ruf_ab(url, ziel, false); }

std::expected<std::string, std::string> hole_text(const std::string& url) {
    std::string text;
    Ladeziel ziel;
    // Both functions must be set, even if one does nothing: bei_daten calls them without checking.
    ziel.laenge = [](std::uint64_t) {};
    ziel.stueck = [&text](std::span<const char> stueck) -> std::expected<void, std::string> {
        // Checked before appending, so the text stays within 1048576 bytes: with 1048000 held, a
        // piece of 1000 is refused.
        if (text.size() + stueck.size() > BESCHREIBUNG_HOECHSTENS) {
            return std::unexpected(std::string("die Antwort ist größer als 1 MiB"));
        }
        text.append(stueck.data(), stueck.size());
        return {};
    };
    if (auto ok = ruf_ab(url, ziel, true); !ok) return std::unexpected(ok.error());
    return text;
}

}  // namespace updater
