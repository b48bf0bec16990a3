#include "gui/slidingPopup.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

// Last: the X headers' names would shadow the tool kit's.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace slidingPopup {

void PlaceByItsOwnCorner(wxTopLevelWindow* window) {
  if (window->GetHandle()) gtk_window_set_gravity(GTK_WINDOW(window->GetHandle()), GDK_GRAVITY_STATIC);
}

void KeepWholePicture(wxTopLevelWindow* window) {
  if (!window->GetHandle()) return;
  GdkWindow* shown = gtk_widget_get_window(window->GetHandle());
  // A window of another back end than X11 (the user may choose one) is left as it is.
  if (!shown || !GDK_IS_X11_WINDOW(shown)) return;
  XSetWindowAttributes attributes{};
  attributes.backing_store = WhenMapped;
  XChangeWindowAttributes(gdk_x11_display_get_xdisplay(gdk_window_get_display(shown)), gdk_x11_window_get_xid(shown),
                          CWBackingStore, &attributes);
}

}  // namespace slidingPopup
