/*
 * Checks whether a top-level window shows on the display, brings it to the front, and focuses a
 * control without changing its text selection. Tool kit functions are looked up by name once, into
 * statics; each step falls back to Raise or answers false where a lookup fails or the display
 * window is missing.
 */
#include "widgets/activation.h"

#include <wx/textentry.h>
#include <wx/toplevel.h>

#include "widgets/toolkitFunction.h"

namespace activation {

namespace {

void* DisplayWindow(wxTopLevelWindow* window) {
  using Of = void* (*)(void*);
  static const auto windowOf = toolkit::Find<Of>("gtk_widget_get_window");
  return windowOf && window && window->GetHandle() ? windowOf(window->GetHandle()) : nullptr;
}

// The tool kit's window states.
constexpr int kWithdrawn = 1 << 0;
constexpr int kIconified = 1 << 1;

}  // namespace

bool OnDisplay(wxTopLevelWindow* window) {
  using State = int (*)(void*);
  static const auto stateOf = toolkit::Find<State>("gdk_window_get_state");
  void* shown = DisplayWindow(window);
  // A state of 2 (iconified) gives 2 & 3 = 2, so false; only a state with neither bit set counts.
  return window->IsShown() && shown && stateOf && (stateOf(shown) & (kWithdrawn | kIconified)) == 0;
}

void Activate(wxTopLevelWindow* window) {
  using ServerTime = unsigned (*)(void*);
  using Present = void (*)(void*, unsigned);
  static const auto serverTime = toolkit::Find<ServerTime>("gdk_x11_get_server_time");
  static const auto present = toolkit::Find<Present>("gtk_window_present_with_time");
  void* shown = DisplayWindow(window);
  if (!shown || !serverTime || !present) {
    window->Raise();
    return;
  }
  present(window->GetHandle(), serverTime(shown));
}

void FocusAsLeft(wxWindow* control) {
  auto* field = dynamic_cast<wxTextEntry*>(control);
  long from = 0, to = 0;
  // The selection is read before focusing and set back after, so focusing leaves it as the user
  // left it.
  if (field) field->GetSelection(&from, &to);
  control->SetFocus();
  if (field) field->SetSelection(from, to);
}

}  // namespace activation
