#include "widgets/closeOffered.h"

#include <wx/toplevel.h>

#include "widgets/toolkitFunction.h"

namespace closeOffered {

namespace {

// The window manager's functions, as the tool kit names them.
const int kMove = 1 << 2;
const int kClose = 1 << 5;

void Tell(wxTopLevelWindow* window) {
  using Of = void* (*)(void*);
  using SetFunctions = void (*)(void*, int);
  static const auto windowOf = toolkit::Find<Of>("gtk_widget_get_window");
  static const auto setFunctions = toolkit::Find<SetFunctions>("gdk_window_set_functions");
  void* shown = windowOf && window->GetHandle() ? windowOf(window->GetHandle()) : nullptr;
  if (shown && setFunctions) setFunctions(shown, kMove | kClose);
}

}  // namespace

void Offer(wxTopLevelWindow* window) {
  // The tool kit writes the window's functions again as it makes and shows the window: they are
  // told each time it has shown it. The window manager reads them again as they change.
  window->Bind(wxEVT_SHOW, [window](wxShowEvent& event) {
    event.Skip();
    if (event.GetEventObject() == window && event.IsShown() && !window->IsBeingDeleted()) Tell(window);
  });
}

}  // namespace closeOffered
