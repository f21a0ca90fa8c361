/*
 * Turns XML into a stream of records by driving libxml2's push parser with SAX callbacks.
 * liesDatei and liesSpeicher wrap their input as a Quelle, and lies pulls blocks from it until a
 * read yields 0 bytes or the parser is stopped. The callbacks share one Zustand: anfang grows the
 * element tree, zeichen fills in text, ende hands the finished record to the receiver. The first
 * failure is kept there and returned by lies. The receiver runs inside xmlParseChunk, so reading
 * waits for it.
 */
#include "xml_strom.hpp"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace rvimport {

// The result is a view into `s` and lives only as long as the text behind it. For " 300 " the
// first kept index is 1 and the last 3, so 3 - 1 + 1 = 3 characters remain.
std::string_view getrimmt(std::string_view s) {
    constexpr std::string_view LEER = " \t\r\n";
    std::size_t a = s.find_first_not_of(LEER);
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(LEER) - a + 1);
}

const Element* Element::kind(std::string_view n) const {
    for (const Element& k : kinder)
        if (k.name == n) return &k;
    return nullptr;
}

// A missing child and one with blank text look the same here; kind tells them apart.
std::string_view Element::wert(std::string_view n) const {
    const Element* k = kind(n);
    return k ? getrimmt(k->text) : std::string_view();
}

// For "Kante/Profil" the first turn finds "Kante" and leaves "Profil"; the second finds no slash,
// uses the rest and empties `p`. A missing step ends the loop with nullptr and gives an empty
// view, while an empty path gives the element's own text. Each step follows the first child of
// that name and does not try later ones.
std::string_view Element::pfad(std::string_view p) const {
    const Element* e = this;
    while (e && !p.empty()) {
        std::size_t schnitt = p.find('/');
        e = e->kind(p.substr(0, schnitt));
        p = schnitt == std::string_view::npos ? std::string_view() : p.substr(schnitt + 1);
    }
    return e ? getrimmt(e->text) : std::string_view();
}

// The pointers lead into kinder and go stale when that vector grows or the element is destroyed.
std::vector<const Element*> Element::alle(std::string_view n) const {
    std::vector<const Element*> r;
    for (const Element& k : kinder)
        if (k.name == n) r.push_back(&k);
    return r;
}

namespace {

// One per call of lies; libxml2 passes it to the callbacks as their void pointer. istSatz and
// empfang are borrowed from the caller.
struct Zustand {
    xmlParserCtxtPtr ctxt = nullptr;
    const IstSatz* istSatz = nullptr;
    const Empfang* empfang = nullptr;
    Grenzen grenzen;
    std::string name;
    Wurzel wurzel;
    bool wurzelGesehen = false;
    // Local names of the open elements, root first, kept inside and outside records alike.
    std::vector<std::string> pfad;
    // The record being built: its elements from the record's root down to the open one.
    std::vector<Element*> offen;
    // Owns the root of the record; the pointers in offen lead into this tree, so it may only be
    // released once offen is empty.
    std::unique_ptr<Element> satz;
    // Includes sizeof(Element) for each nested element, so a record of countless empty elements
    // reaches the limit too.
    std::size_t satzBytes = 0;
    std::string fehler;   // first failure, already with file and line
    bool beendet = false;  // the receiver asked to stop, or a failure stopped the parser

    long zeile() const { return ctxt ? xmlSAX2GetLineNumber(ctxt) : 0; }

    // Later messages are ignored, as they may only follow from the first failure. A negative
    // zeileNr stands for the parser's current line.
    void scheitere(const std::string& was, long zeileNr = -1) {
        if (fehler.empty())
            fehler = name + ": Zeile " + std::to_string(zeileNr < 0 ? zeile() : zeileNr) + ": " + was;
        halt();
    }
    void halt() {
        beendet = true;
        if (ctxt) xmlStopParser(ctxt);
    }
};

Zustand& von(void* z) { return *static_cast<Zustand*>(z); }

void anfang(void* z, const xmlChar* lokal, const xmlChar*, const xmlChar* uri, int, const xmlChar**, int,
            int, const xmlChar**) {
    Zustand& s = von(z);
    if (s.beendet) return;
    std::string name(reinterpret_cast<const char*>(lokal));
    if (!s.wurzelGesehen) {
        s.wurzelGesehen = true;
        // libxml2 passes a null uri for an element without a namespace.
        s.wurzel = {name, uri ? reinterpret_cast<const char*>(uri) : "", s.zeile()};
    }
    // Tested before the push, so with a limit of 64 the 64th open element still passes and the
    // 65th is refused.
    if (static_cast<int>(s.pfad.size()) >= s.grenzen.tiefe)
        return s.scheitere("Elemente tiefer als " + std::to_string(s.grenzen.tiefe) +
                           " Ebenen verschachtelt – so tief ist keine Austauschdatei");
    s.pfad.push_back(name);
    // Inside a record istSatz is not asked: an element that would match there becomes an ordinary
    // child.
    if (!s.offen.empty()) {
        s.satzBytes += name.size() + sizeof(Element);
        if (s.satzBytes > s.grenzen.satz)
            return s.scheitere("Datensatz „" + s.satz->name + "“ größer als " +
                               std::to_string(s.grenzen.satz >> 20) + " MiB");
        // Growing this vector may move earlier siblings, but those are closed. offen holds only
        // the open chain, whose own vectors stay unchanged while a child is open, so its pointers
        // remain valid.
        Element& kind = s.offen.back()->kinder.emplace_back();
        kind.name = std::move(name);
        kind.zeile = s.zeile();
        s.offen.push_back(&kind);
    } else if ((*s.istSatz)(s.pfad)) {
        s.satz = std::make_unique<Element>();
        s.satz->name = std::move(name);
        s.satz->zeile = s.zeile();
        s.satzBytes = 0;
        s.offen.push_back(s.satz.get());
    }
}

void ende(void* z, const xmlChar*, const xmlChar*, const xmlChar*) {
    Zustand& s = von(z);
    if (s.beendet) return;
    if (!s.offen.empty()) {
        Element* e = s.offen.back();
        // Drops the indentation between child elements; the swap also gives back the memory, which
        // clear() would normally keep.
        if (getrimmt(e->text).empty()) std::string().swap(e->text);
        s.offen.pop_back();
        if (s.offen.empty()) {
            // The record leaves the state before the receiver gets it. Its line is saved first,
            // because the receiver may move the contents away and its error is reported at the
            // record's start tag.
            Element satz = std::move(*s.satz);
            s.satz.reset();
            long zeile = satz.zeile;
            auto weiter = (*s.empfang)(std::move(satz));
            if (!weiter) return s.scheitere(weiter.error(), zeile);
            // A plain false stops the parser without a message, so lies still returns the root as
            // a success.
            if (!*weiter) s.halt();
        }
    }
    if (!s.pfad.empty()) s.pfad.pop_back();
}

// One text may arrive in several pieces, so the limits are checked against the sum before each
// append. Text around a child is joined: "x", a child, then "y" gives "xy". Text outside records
// is dropped.
void zeichen(void* z, const xmlChar* text, int laenge) {
    Zustand& s = von(z);
    if (s.beendet || s.offen.empty()) return;
    Element* e = s.offen.back();
    std::size_t n = static_cast<std::size_t>(laenge);
    if (e->text.size() + n > s.grenzen.text)
        return s.scheitere("Text in „" + e->name + "“ länger als " + std::to_string(s.grenzen.text >> 10) + " KiB");
    s.satzBytes += n;
    if (s.satzBytes > s.grenzen.satz)
        return s.scheitere("Datensatz „" + s.satz->name + "“ größer als " + std::to_string(s.grenzen.satz >> 20) + " MiB");
    e->text.append(reinterpret_cast<const char*>(text), n);
}

// A document type declaration is where entity expansion ("billion laughs") and external
// entities come from; an exchange file never needs one, so it ends the reading at once.
void dtd(void* z, const xmlChar*, const xmlChar*, const xmlChar*) {
    von(z).scheitere("die Datei enthält eine DTD (<!DOCTYPE …>); Austauschdateien brauchen keine, "
                     "und Entitäten werden aus Sicherheitsgründen nicht gelesen");
}

void entitaet(void* z, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    von(z).scheitere("die Datei deklariert Entitäten; sie werden aus Sicherheitsgründen nicht gelesen");
}

// libxml2 resolves the five predefined entities such as amp itself; any other name stays unknown.
xmlEntityPtr keineEntitaet(void*, const xmlChar*) { return nullptr; }

void strukturFehler(void* z, xmlErrorPtr f) {
    if (!f || f->level < XML_ERR_ERROR) return;
    Zustand& s = von(z);
    if (s.beendet && !s.fehler.empty()) return;
    // Reports the deliberate stop, which must not turn an early end wanted by the receiver into a
    // failure.
    if (f->code == XML_ERR_USER_STOP) return;
    std::string text = f->message ? f->message : "unbekannter Fehler";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (char& c : text)
        if (c == '\n') c = ' ';  // one line in the terminal
    s.scheitere("keine gültige XML-Datei (" + text + ")", f->line > 0 ? f->line : s.zeile());
}

// Callbacks left at null are skipped, so comments and processing instructions vanish and no
// document tree is built by them. The magic number makes libxml2 use the namespace-aware callbacks
// and serror.
xmlSAXHandler handler() {
    xmlSAXHandler h;
    std::memset(&h, 0, sizeof h);
    h.initialized = XML_SAX2_MAGIC;
    h.startElementNs = anfang;
    h.endElementNs = ende;
    h.characters = zeichen;
    h.cdataBlock = zeichen;
    h.internalSubset = dtd;
    h.externalSubset = dtd;
    h.entityDecl = entitaet;
    h.getEntity = keineEntitaet;
    h.getParameterEntity = keineEntitaet;
    h.serror = strukturFehler;
    return h;
}

using Quelle = std::function<std::expected<std::size_t, std::string>(char* puffer, std::size_t platz)>;

std::expected<Wurzel, std::string> lies(const Quelle& quelle, std::string_view name, const IstSatz& istSatz,
                                        const Empfang& empfang, Grenzen grenzen) {
    Zustand s;
    s.istSatz = &istSatz;
    s.empfang = &empfang;
    s.grenzen = grenzen;
    s.name = std::string(name);
    xmlSAXHandler h = handler();
    std::vector<char> puffer(256u << 10);
    // The push parser detects the encoding from the first four bytes; reading them apart also
    // reveals an empty input before a parser exists.
    auto erstes = quelle(puffer.data(), 4);
    if (!erstes) return std::unexpected(erstes.error());
    if (*erstes == 0) return std::unexpected(s.name + ": die Datei ist leer – erwartet eine XML-Austauschdatei");
    std::string dateiname(name);
    s.ctxt = xmlCreatePushParserCtxt(&h, &s, puffer.data(), static_cast<int>(*erstes), dateiname.c_str());
    if (!s.ctxt) return std::unexpected(s.name + ": XML-Leser nicht verfügbar (libxml2)");
    // No network, no DTD loading, no entity substitution: the options libxml2 reads them with
    // are all off; XML_PARSE_HUGE stays off too, so libxml2's own size limits hold as well.
    xmlCtxtUseOptions(s.ctxt, XML_PARSE_NONET);
    // Frees the context on every return below. Declared after `s`, it is destroyed first, while
    // the state the context points to still exists. xmlFreeParserCtxt does not free myDoc, hence
    // the separate call.
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> halter(s.ctxt, [](xmlParserCtxtPtr c) {
        if (c->myDoc) xmlFreeDoc(c->myDoc);
        xmlFreeParserCtxt(c);
    });
    for (;;) {
        auto n = quelle(puffer.data(), puffer.size());
        if (!n) return std::unexpected(n.error());
        // The empty read is passed on as the final chunk, which lets libxml2 notice a document
        // that breaks off.
        int ende = *n == 0;
        xmlParseChunk(s.ctxt, puffer.data(), static_cast<int>(*n), ende);
        if (s.beendet || ende) break;
    }
    if (!s.fehler.empty()) return std::unexpected(s.fehler);
    // After a deliberate stop the rest is unread, so wellFormed says nothing and is not consulted.
    if (!s.beendet && !s.ctxt->wellFormed)
        return std::unexpected(s.name + ": Zeile " + std::to_string(s.zeile()) + ": keine gültige XML-Datei");
    if (!s.wurzelGesehen)
        return std::unexpected(s.name + ": Zeile " + std::to_string(s.zeile()) + ": kein Wurzelelement – erwartet eine XML-Austauschdatei");
    return s.wurzel;
}

}  // namespace

std::expected<Wurzel, std::string> liesDatei(const std::filesystem::path& datei, const IstSatz& istSatz,
                                            const Empfang& empfang, Grenzen grenzen) {
    std::string name = datei.string();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(datei.c_str(), "rb"), std::fclose);
    if (!f) return std::unexpected(name + ": Datei nicht lesbar: " + std::strerror(errno));
    Quelle quelle = [&](char* p, std::size_t platz) -> std::expected<std::size_t, std::string> {
        std::size_t n = std::fread(p, 1, platz, f.get());
        // A short read is normal at the end of the file; only ferror makes it a failure.
        if (n < platz && std::ferror(f.get())) return std::unexpected(name + ": Datei nicht lesbar: " + std::strerror(errno));
        return n;
    };
    return lies(quelle, name, istSatz, empfang, grenzen);
}

// `daten` shrinks from the front with each read until 0 bytes signal the end; the caller's text
// must stay alive during the call.
std::expected<Wurzel, std::string> liesSpeicher(std::string_view daten, std::string_view name,
                                               const IstSatz& istSatz, const Empfang& empfang, Grenzen grenzen) {
    Quelle quelle = [&](char* p, std::size_t platz) -> std::expected<std::size_t, std::string> {
        std::size_t n = std::min(platz, daten.size());
        std::memcpy(p, daten.data(), n);
        daten.remove_prefix(n);
        return n;
    };
    return lies(quelle, name, istSatz, empfang, grenzen);
}

}  // namespace rvimport
