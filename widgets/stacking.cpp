#include "widgets/stacking.h"

#include <wx/toplevel.h>

#include "widgets/toolkitFunction.h"

namespace stacking {

namespace {

using Of = void* (*)(void*);

void* Shown(wxTopLevelWindow* window) {
  static const auto windowOf = toolkit::Find<Of>("gtk_widget_get_window");
  return windowOf && window && window->GetHandle() ? windowOf(window->GetHandle()) : nullptr;
}

}  // namespace

void RaiseWithoutActivating(wxTopLevelWindow* window) {
  using Raise = void (*)(void*);
  static const auto raise = toolkit::Find<Raise>("gdk_window_raise");
  if (void* shown = Shown(window)) {
    if (raise) raise(shown);
  }
}

void RaiseAbove(wxTopLevelWindow* window, wxTopLevelWindow* below) {
  using Restack = void (*)(void*, void*, int);
  static const auto restack = toolkit::Find<Restack>("gdk_window_restack");
  void* shown = Shown(window);
  void* sibling = Shown(below);
  if (restack && shown && sibling) restack(shown, sibling, 1);
}

}  // namespace stacking
