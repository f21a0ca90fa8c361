// Printing the page: into a PDF file with WebKit's own print operation (the condition report),
// or through the system's print dialog.
//
// The file printer of GTK's print backends writes the PDF. Its name is translated ("Print to
// File", "In Datei drucken"), so it is looked up among the printers as the virtual one that
// takes PDF, never by name.
#include <memory>

#include <gtk/gtkunixprint.h>

#include "shell/gtk/intern.hpp"

namespace shell {

namespace {

struct Dateidrucker {
    std::string name;
};

gboolean pruefe_drucker(GtkPrinter* drucker, gpointer daten) {
    auto* gesucht = static_cast<Dateidrucker*>(daten);
    if (gtk_printer_is_virtual(drucker) && gtk_printer_accepts_pdf(drucker)) {
        gesucht->name = gtk_printer_get_name(drucker);
        return TRUE;  // found: stop
    }
    return FALSE;
}

// The printer that writes files, looked up once (the enumeration waits for the backends).
const std::string& dateidrucker() {
    static const std::string name = [] {
        Dateidrucker gesucht;
        gtk_enumerate_printers(pruefe_drucker, &gesucht, nullptr, TRUE);
        return gesucht.name;
    }();
    return name;
}

GtkPageSetup* a4_hochformat() {
    GtkPageSetup* seite = gtk_page_setup_new();
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_page_setup_set_paper_size(seite, a4);
    gtk_paper_size_free(a4);
    gtk_page_setup_set_orientation(seite, GTK_PAGE_ORIENTATION_PORTRAIT);
    for (auto setze : {gtk_page_setup_set_top_margin, gtk_page_setup_set_bottom_margin,
                       gtk_page_setup_set_left_margin, gtk_page_setup_set_right_margin}) {
        setze(seite, 0, GTK_UNIT_MM);
    }
    return seite;
}

struct Druckauftrag {
    std::function<void(std::expected<void, std::string>)> fertig;
    std::string fehler;
    bool gescheitert = false;
};

void bei_fehlschlag(WebKitPrintOperation*, GError* fehler, gpointer daten) {
    auto* auftrag = static_cast<Druckauftrag*>(daten);
    auftrag->gescheitert = true;
    auftrag->fehler = fehler && fehler->message ? fehler->message : "unbekannter Fehler";
}

// "finished" follows "failed" too: the one place that answers and lets go of the operation.
void bei_ende(WebKitPrintOperation* operation, gpointer daten) {
    std::unique_ptr<Druckauftrag> auftrag(static_cast<Druckauftrag*>(daten));
    g_signal_handlers_disconnect_by_data(operation, daten);
    g_object_unref(operation);
    if (auftrag->gescheitert) {
        auftrag->fertig(std::unexpected("Drucken fehlgeschlagen: " + auftrag->fehler));
    } else {
        auftrag->fertig({});
    }
}

}  // namespace

void drucke_als_pdf(const std::filesystem::path& datei, std::function<void(std::expected<void, std::string>)> fertig) {
    WebKitWebView* ansicht = gtk::hauptansicht();
    if (!ansicht) {
        fertig(std::unexpected(std::string("Drucken fehlgeschlagen: das Fenster ist geschlossen.")));
        return;
    }
    const std::string& drucker = dateidrucker();
    if (drucker.empty()) {
        fertig(std::unexpected(std::string(
            "Drucken fehlgeschlagen: GTK bietet keinen Drucker, der PDF-Dateien schreibt (Druckmodul „file“ fehlt).")));
        return;
    }
    GError* fehler = nullptr;
    char* uri = g_filename_to_uri(datei.c_str(), nullptr, &fehler);
    if (!uri) {
        std::string text = fehler ? fehler->message : "ungültiger Pfad";
        g_clear_error(&fehler);
        fertig(std::unexpected("Drucken fehlgeschlagen: " + text));
        return;
    }
    GtkPrintSettings* einstellungen = gtk_print_settings_new();
    gtk_print_settings_set_printer(einstellungen, drucker.c_str());
    gtk_print_settings_set(einstellungen, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(einstellungen, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    gtk_print_settings_set_orientation(einstellungen, GTK_PAGE_ORIENTATION_PORTRAIT);
    g_free(uri);
    GtkPageSetup* seite = a4_hochformat();

    WebKitPrintOperation* operation = webkit_print_operation_new(ansicht);
    webkit_print_operation_set_print_settings(operation, einstellungen);
    webkit_print_operation_set_page_setup(operation, seite);
    g_object_unref(einstellungen);
    g_object_unref(seite);
    auto* auftrag = new Druckauftrag{std::move(fertig), {}, false};
    g_signal_connect(operation, "failed", G_CALLBACK(bei_fehlschlag), auftrag);
    g_signal_connect(operation, "finished", G_CALLBACK(bei_ende), auftrag);
    webkit_print_operation_print(operation);
}

void zeige_druckdialog(std::function<void()> fertig) {
    WebKitWebView* ansicht = gtk::hauptansicht();
    if (!ansicht) {
        fertig();
        return;
    }
    WebKitPrintOperation* operation = webkit_print_operation_new(ansicht);
    GtkPageSetup* seite = a4_hochformat();
    webkit_print_operation_set_page_setup(operation, seite);
    g_object_unref(seite);
    // The dialog runs modal over the window; printing goes on after it returns, and the
    // operation lets itself go when it has finished.
    const auto antwort = webkit_print_operation_run_dialog(operation, gtk::hauptfenster());
    if (antwort == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
        g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation* op, gpointer) { g_object_unref(op); }),
                         nullptr);
    } else {
        g_object_unref(operation);
    }
    fertig();
}

}  // namespace shell
