// The page's alert, confirm and prompt as the application's own modal dialogs over the window,
// titled with the product name, instead of WebKit's dialog inside the page with its address in
// the title and its English button. The page waits for the answer as it would for a browser's
// dialog; the window keeps drawing meanwhile.
#include <memory>
#include <string>

#include "shell/gtk/intern.hpp"
#include "shell/seitendialog_text.hpp"

namespace shell::gtk {

namespace {

struct Offen {
    WebKitScriptDialog* dialog;
    GtkWidget* eingabe;  // the prompt's text field, or null
};

Seitendialogart art_von(WebKitScriptDialog* dialog) {
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_CONFIRM: return Seitendialogart::frage;
        case WEBKIT_SCRIPT_DIALOG_PROMPT: return Seitendialogart::eingabe;
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: return Seitendialogart::verlassen;
        case WEBKIT_SCRIPT_DIALOG_ALERT: break;
    }
    return Seitendialogart::hinweis;
}

void bei_antwort(GtkDialog* fenster, int antwort, gpointer daten) {
    auto* offen = static_cast<Offen*>(daten);
    const bool ja = antwort == GTK_RESPONSE_OK;
    switch (webkit_script_dialog_get_dialog_type(offen->dialog)) {
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            webkit_script_dialog_confirm_set_confirmed(offen->dialog, ja);
            break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            // Without a text the page's prompt() yields null, as for a cancelled one.
            if (ja) webkit_script_dialog_prompt_set_text(offen->dialog, gtk_editable_get_text(GTK_EDITABLE(offen->eingabe)));
            break;
        case WEBKIT_SCRIPT_DIALOG_ALERT: break;
    }
    gtk_window_destroy(GTK_WINDOW(fenster));
}

// Runs when the dialog window goes, answered or not (closed with its parent): only then does
// the page go on.
void bei_ende(gpointer daten, GClosure*) {
    std::unique_ptr<Offen> offen(static_cast<Offen*>(daten));
    webkit_script_dialog_close(offen->dialog);
    webkit_script_dialog_unref(offen->dialog);
}

gboolean bei_skriptdialog(WebKitWebView* ansicht, WebKitScriptDialog* dialog, gpointer produkt) {
    const Seitendialogart art = art_von(dialog);
    const Seitendialogtext text = seitendialogtext(art, webkit_script_dialog_get_message(dialog));
    auto* eltern = GTK_WINDOW(gtk_widget_get_root(GTK_WIDGET(ansicht)));
    GtkWidget* fenster = gtk_message_dialog_new(
        eltern, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        art == Seitendialogart::hinweis ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
        text.ueberschrift.c_str());
    if (!text.text.empty()) {
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(fenster), "%s", text.text.c_str());
    }
    gtk_window_set_title(GTK_WINDOW(fenster), static_cast<const char*>(produkt));
    if (!text.nein.empty()) gtk_dialog_add_button(GTK_DIALOG(fenster), text.nein.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(fenster), text.ja.c_str(), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(fenster), GTK_RESPONSE_OK);

    GtkWidget* eingabe = nullptr;
    if (art == Seitendialogart::eingabe) {
        eingabe = gtk_entry_new();
        gtk_editable_set_text(GTK_EDITABLE(eingabe), webkit_script_dialog_prompt_get_default_text(dialog));
        gtk_entry_set_activates_default(GTK_ENTRY(eingabe), TRUE);
        gtk_box_append(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(fenster))), eingabe);
    }
    webkit_script_dialog_ref(dialog);
    g_signal_connect_data(fenster, "response", G_CALLBACK(bei_antwort), new Offen{dialog, eingabe}, bei_ende,
                          static_cast<GConnectFlags>(0));
    gtk_window_present(GTK_WINDOW(fenster));
    if (eingabe) gtk_widget_grab_focus(eingabe);
    return TRUE;
}

}  // namespace

void richte_seitendialoge_ein(WebKitWebView* ansicht, const std::string& produkt) {
    // The product name lives as long as the application's configuration, that is for good.
    g_signal_connect(ansicht, "script-dialog", G_CALLBACK(bei_skriptdialog), const_cast<char*>(produkt.c_str()));
}

}  // namespace shell::gtk
