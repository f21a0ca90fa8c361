#pragma once
// What a dialog of the page says, apart from how the window shows it: the message's first line
// is the heading and the rest its text, and the buttons speak German.
#include <string>
#include <string_view>

namespace shell {

enum class Seitendialogart { hinweis, frage, eingabe, verlassen };  // alert, confirm, prompt, before-unload

struct Seitendialogtext {
    std::string ueberschrift;
    std::string text;  // empty: the heading says it all
    std::string ja;    // the default button
    std::string nein;  // empty: the dialog has one button only
};

inline Seitendialogtext seitendialogtext(Seitendialogart art, std::string_view meldung) {
    constexpr std::string_view LEER = " \t\r\n";
    const auto schneide = [&](std::string_view s) {
        const auto a = s.find_first_not_of(LEER);
        if (a == std::string_view::npos) return std::string_view();
        return s.substr(a, s.find_last_not_of(LEER) - a + 1);
    };
    meldung = schneide(meldung);
    Seitendialogtext t;
    const auto umbruch = meldung.find('\n');
    t.ueberschrift = std::string(schneide(meldung.substr(0, umbruch)));
    if (umbruch != std::string_view::npos) t.text = std::string(schneide(meldung.substr(umbruch + 1)));
    switch (art) {
        case Seitendialogart::hinweis: t.ja = "OK"; break;
        case Seitendialogart::frage:
        case Seitendialogart::eingabe: t.ja = "OK"; t.nein = "Abbrechen"; break;
        case Seitendialogart::verlassen: t.ja = "Verlassen"; t.nein = "Bleiben"; break;
    }
    return t;
}

}  // namespace shell
