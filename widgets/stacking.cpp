/*
 * Raises windows by restacking their display windows directly, never through the tool kit's raise,
 * so no activation request reaches the window manager.
 */
#include "widgets/stacking.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

namespace stacking {

namespace {

GdkWindow* Shown(wxTopLevelWindow* window) {
  return window && window->GetHandle() ? gtk_widget_get_window(window->GetHandle()) : nullptr;
}

}  // namespace

void RaiseWithoutActivating(wxTopLevelWindow* window) {
  if (GdkWindow* shown = Shown(window)) gdk_window_raise(shown);
}

void RaiseAbove(wxTopLevelWindow* window, wxTopLevelWindow* below) {
  GdkWindow* shown = Shown(window);
  GdkWindow* sibling = Shown(below);
  // TRUE places shown right above sibling.
  if (shown && sibling) gdk_window_restack(shown, sibling, TRUE);
}

}  // namespace stacking
