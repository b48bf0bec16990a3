/*
 * Sets the tool kit's urgency hint on a window that is not active, and clears it at that window's
 * next activation through a handler that unbinds itself once it has run.
 */
#include "widgets/userAttention.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

namespace attention {

namespace {

// The tool kit's urgency mark.
void Mark(wxTopLevelWindow* window, bool on) {
  if (window->GetHandle()) gtk_window_set_urgency_hint(GTK_WINDOW(window->GetHandle()), on);
}

void OnActivate(wxActivateEvent& event) {
  event.Skip();
  auto* window = wxDynamicCast(event.GetEventObject(), wxTopLevelWindow);
  if (!event.GetActive() || !window) return;
  Mark(window, false);
  window->Unbind(wxEVT_ACTIVATE, &OnActivate);
}

}  // namespace

void Ask(wxTopLevelWindow* window) {
  // A null or already active window is left as it is, with no mark and no handler bound.
  if (!window || window->IsActive()) return;
  Mark(window, true);
  // Bound once however often it is asked.
  window->Unbind(wxEVT_ACTIVATE, &OnActivate);
  window->Bind(wxEVT_ACTIVATE, &OnActivate);
}

bool IsAsked(wxTopLevelWindow* window) {
  return window && window->GetHandle() && gtk_window_get_urgency_hint(GTK_WINDOW(window->GetHandle()));
}

}  // namespace attention
