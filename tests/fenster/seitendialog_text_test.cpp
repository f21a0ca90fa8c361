// The page's dialogs: heading and text from the message, German buttons by kind.
#include "shell/seitendialog_text.hpp"

#include <gtest/gtest.h>

using shell::Seitendialogart;
using shell::seitendialogtext;

// Checks how a page's message is split into a dialog's heading and text, and which button labels
// belong to each kind of dialog. Both tests call one function with plain strings and compare the
// result, so they need no window.
TEST(Seitendialog, ErsteZeileIstUeberschriftDerRestDerText) {
    struct Fall {
        const char* meldung;
        const char* ueberschrift;
        const char* text;
    };
    // Blank lines before the heading are skipped and both parts are trimmed, while line breaks
    // inside the text stay: "Kopf\r\nZeile 1\nZeile 2\n" gives "Kopf" and "Zeile 1\nZeile 2".
    const Fall faelle[] = {
        {"Projektdatei kann nicht geöffnet werden:\nEintrag beschädigt: a.mp4", "Projektdatei kann nicht geöffnet werden:",
         "Eintrag beschädigt: a.mp4"},
        {"Nur eine Zeile", "Nur eine Zeile", ""},
        {"Kopf\r\nZeile 1\nZeile 2\n", "Kopf", "Zeile 1\nZeile 2"},
        {"\n\n  Kopf  \n\n  Text  \n", "Kopf", "Text"},
        {"Kopf\n \n", "Kopf", ""},
        {"", "", ""},
        {" \n\t", "", ""},
    };
    for (const auto& f : faelle) {
        const auto t = seitendialogtext(Seitendialogart::hinweis, f.meldung);
        EXPECT_EQ(t.ueberschrift, f.ueberschrift) << f.meldung;
        EXPECT_EQ(t.text, f.text) << f.meldung;
    }
}

TEST(Seitendialog, KnoepfeNachArt) {
    struct Fall {
        Seitendialogart art;
        const char* ja;
        const char* nein;
    };
    // A notice has nothing to decline, so its second label is empty.
    const Fall faelle[] = {
        {Seitendialogart::hinweis, "OK", ""},
        {Seitendialogart::frage, "OK", "Abbrechen"},
        {Seitendialogart::eingabe, "OK", "Abbrechen"},
        {Seitendialogart::verlassen, "Verlassen", "Bleiben"},
    };
    for (const auto& f : faelle) {
        const auto t = seitendialogtext(f.art, "Meldung");
        EXPECT_EQ(t.ja, f.ja);
        EXPECT_EQ(t.nein, f.nein);
    }
}
