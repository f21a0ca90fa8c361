// The native save dialog. GTK 4.8 has no GtkFileDialog yet; the native file chooser shows
// the desktop portal's dialog where there is one and GTK's own otherwise. Both ask before a
// file is replaced.
#include <memory>

#include "shell/gtk/intern.hpp"

namespace shell {

namespace {

// Carries the caller's callback across the wait for an answer: allocated when the dialog is shown,
// freed by bei_antwort.
struct Warten {
    std::function<void(std::optional<std::filesystem::path>)> fertig;
};

// Accepted or cancelled, the callback gets its call; an empty optional means there is no path to
// write to.
void bei_antwort(GtkNativeDialog* dialog, int antwort, gpointer daten) {
    std::unique_ptr<Warten> warten(static_cast<Warten*>(daten));
    std::optional<std::filesystem::path> gewaehlt;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (antwort == GTK_RESPONSE_ACCEPT) {
        if (GFile* datei = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))) {
            // A location without a local path, such as a remote one, yields null here and so ends
            // like a cancelled dialog.
            if (char* pfad = g_file_get_path(datei)) {
                gewaehlt = std::filesystem::path(pfad);
                g_free(pfad);
            }
            g_object_unref(datei);
        }
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_object_unref(dialog);
    warten->fertig(std::move(gewaehlt));
}

}  // namespace

// Returns as soon as the dialog is on its way; fertig runs later from the main loop. The texts in
// vorgabe are needed during this call alone, since GTK copies them.
void zeige_speicherdialog(const Speicherdialog& vorgabe, std::function<void(std::optional<std::filesystem::path>)> fertig) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(vorgabe.titel.c_str(), gtk::hauptfenster(),
                                                               GTK_FILE_CHOOSER_ACTION_SAVE, "_Speichern", "_Abbrechen");
    GtkFileChooser* waehler = GTK_FILE_CHOOSER(dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_current_name(waehler, vorgabe.name.c_str());
    if (!vorgabe.filtername.empty()) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, vorgabe.filtername.c_str());
        // A suffix is given without its dot: "pdf" matches names ending in ".pdf", in upper or
        // lower case.
        for (const auto& endung : vorgabe.filterendungen) gtk_file_filter_add_suffix(filter, endung.c_str());
        gtk_file_chooser_add_filter(waehler, filter);
        g_object_unref(filter);
    }
    if (vorgabe.startordner) {
        GFile* ordner = g_file_new_for_path(vorgabe.startordner->c_str());
        gtk_file_chooser_set_current_folder(waehler, ordner, nullptr);
        g_object_unref(ordner);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_signal_connect(dialog, "response", G_CALLBACK(bei_antwort), new Warten{std::move(fertig)});
    // The reference from gtk_file_chooser_native_new stays with the open dialog until bei_antwort
    // drops it, as no parent widget owns a native dialog.
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace shell
