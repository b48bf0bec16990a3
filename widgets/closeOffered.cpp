#include "widgets/closeOffered.h"

#include <wx/toplevel.h>

#include <memory>

#include "widgets/toolkitFunction.h"

namespace closeOffered {

namespace {

// The window manager's functions, as the tool kit names them.
const int kMove = 1 << 2;
const int kClose = 1 << 5;

// False while the window has no window on the screen yet.
bool Tell(wxTopLevelWindow* window) {
  using Of = void* (*)(void*);
  using SetFunctions = void (*)(void*, int);
  static const auto windowOf = toolkit::Find<Of>("gtk_widget_get_window");
  static const auto setFunctions = toolkit::Find<SetFunctions>("gdk_window_set_functions");
  void* shown = windowOf && window->GetHandle() ? windowOf(window->GetHandle()) : nullptr;
  if (!shown || !setFunctions) return false;
  setFunctions(shown, kMove | kClose);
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
