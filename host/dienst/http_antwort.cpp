/*
 * Turns an answer into the text sent ahead of its body: status line, the answer's own fields,
 * missing mandatory fields, then length and connection. Whether a length is written hangs on
 * `hat_koerper`, so code sending the body must go by it too.
 */
#include "dienst/http_antwort.hpp"

#include "http/pflichtfelder.hpp"

namespace dienst {

std::string_view statustext(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 206: return "Partial Content";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 413: return "Content Too Large";
        case 416: return "Range Not Satisfiable";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        // An unlisted status, 304 for one, still gets a phrase.
        default: return "Status";
    }
}

bool hat_koerper(int status) { return status >= 200 && status != 204 && status != 304; }

std::string antwortkopf(const http::Antwort& antwort, bool schliessen) {
    std::string kopf = "HTTP/1.1 " + std::to_string(antwort.status) + " " +
                       std::string(statustext(antwort.status)) + "\r\n";
    // Names are equal when neither sorts before the other, by the container's own ordering.
    const auto gleich = [vergleich = antwort.kopfzeilen.key_comp()](std::string_view a, std::string_view b) {
        return !vergleich(a, b) && !vergleich(b, a);
    };
    bool laenge_genannt = false;
    for (const auto& [name, wert] : antwort.kopfzeilen) {
        const bool ist_laenge = gleich(name, "Content-Length");
        // Drops a length on a bodiless status such as 204, and any repeat, since two lengths could
        // disagree about where the body ends.
        if (ist_laenge && (!hat_koerper(antwort.status) || laenge_genannt)) continue;
        // Only `schliessen` decides this field.
        if (gleich(name, "Connection")) continue;
        laenge_genannt = laenge_genannt || ist_laenge;
        kopf += name + ": " + wert + "\r\n";
    }
    for (const auto& [name, wert] : http::PFLICHTFELDER)
        if (!http::kopfwert(antwort.kopfzeilen, name)) kopf += std::string(name) + ": " + wert + "\r\n";
    // A stream takes precedence: with `laenge` 500 and an empty `koerper`, 500 is written.
    if (!laenge_genannt && hat_koerper(antwort.status))
        kopf += "Content-Length: " +
                std::to_string(antwort.strom ? antwort.strom->laenge : antwort.koerper.size()) + "\r\n";
    if (schliessen) kopf += "Connection: close\r\n";
    kopf += "\r\n";
    return kopf;
}

}  // namespace dienst
