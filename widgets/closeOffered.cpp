#include "widgets/closeOffered.h"

#include <wx/toplevel.h>

#include <memory>

#include <gtk/gtk.h>

namespace closeOffered {

namespace {

// False while the window has no window on the screen yet.
bool Tell(wxTopLevelWindow* window) {
  GdkWindow* shown = window->GetHandle() ? gtk_widget_get_window(window->GetHandle()) : nullptr;
  if (!shown) return false;
  // The window manager's functions the window offers.
  gdk_window_set_functions(shown, GdkWMFunction(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
  return true;
}

}  // namespace

void Offer(wxTopLevelWindow* window) {
  // The tool kit writes the window's functions as it makes the window on the screen, at its first
  // showing: they are told once it has. The window on the screen then lives as long as the
  // window, hidden and shown again, and keeps them; the window manager reads them at each showing.
  auto told = std::make_shared<bool>(false);
  window->Bind(wxEVT_SHOW, [window, told](wxShowEvent& event) {
    event.Skip();
    if (*told || event.GetEventObject() != window || !event.IsShown() || window->IsBeingDeleted()) return;
    *told = Tell(window);
  });
}

}  // namespace closeOffered
