#include "tests/app_gui/Screenshot.h"

#include <gtk/gtk.h>
#include <wx/window.h>

bool SaveScreenshot(wxWindow& window, const std::string& path)
{
    // Tests run no event loop: let GTK map and paint the window first.
    for (int round = 0; round < 20; ++round) {
        while (gtk_events_pending()) gtk_main_iteration();
        g_usleep(10000);
    }
    GdkWindow* gdk = gtk_widget_get_window(window.GetHandle());
    if (!gdk) return false;
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(gdk, 0, 0, gdk_window_get_width(gdk), gdk_window_get_height(gdk));
    if (!picture) return false;
    const bool saved = gdk_pixbuf_save(picture, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(picture);
    return saved;
}
