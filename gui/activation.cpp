#include "gui/activation.h"

#include <wx/textentry.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "widgets/toolkitFunction.h"

// Last: Xlib's macros would clash with the tool kit's names.
#include <X11/Xlib.h>

namespace activation {

namespace {

void* DisplayWindow(wxTopLevelWindow* window) {
  using Of = void* (*)(void*);
  static const auto windowOf = toolkit::Find<Of>("gtk_widget_get_window");
  return windowOf && window && window->GetHandle() ? windowOf(window->GetHandle()) : nullptr;
}

// The tool kit's window state of an iconised window.
constexpr int kIconified = 1 << 1;

}  // namespace

bool OnDisplay(wxTopLevelWindow* window) {
  using XidOf = unsigned long (*)(void*);
  static const auto xidOf = toolkit::Find<XidOf>("gdk_x11_window_get_xid");
  auto* display = static_cast<Display*>(wxGetDisplayInfo().dpy);
  void* shown = DisplayWindow(window);
  XWindowAttributes attributes{};
  return window->IsShown() && shown && xidOf && display && wxGetDisplayInfo().type == wxDisplayX11 &&
         XGetWindowAttributes(display, xidOf(shown), &attributes) && attributes.map_state == IsViewable;
}

bool Settled(wxTopLevelWindow* window) {
  using State = int (*)(void*);
  static const auto stateOf = toolkit::Find<State>("gdk_window_get_state");
  void* shown = DisplayWindow(window);
  return OnDisplay(window) || (shown && stateOf && (stateOf(shown) & kIconified) != 0);
}

wxTopLevelWindow* Active() {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* top = static_cast<wxTopLevelWindow*>(window);
    if (top->IsActive()) return top;
  }
  return nullptr;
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
  if (field) field->GetSelection(&from, &to);
  control->SetFocus();
  if (field) field->SetSelection(from, to);
}

}  // namespace activation
