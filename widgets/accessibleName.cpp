/*
 * Sets and reads a window's accessible name through the GTK accessible object of its native
 * widget, passing names as UTF-8.
 */
#include "widgets/accessibleName.h"

#include <wx/window.h>

#include <gtk/gtk.h>

namespace accessible {

namespace {

// The tool kit's accessible object of the window's widget.
AtkObject* AccessibleOf(wxWindow* window) {
  // Without a window or native widget, SetName does nothing and GetName returns an empty string.
  if (!window || !window->GetHandle()) return nullptr;
  return gtk_widget_get_accessible(window->GetHandle());
}

}  // namespace

void SetName(wxWindow* window, const wxString& name) {
  AtkObject* object = AccessibleOf(window);
  if (object) atk_object_set_name(object, name.utf8_str());
}

wxString GetName(wxWindow* window) {
  AtkObject* object = AccessibleOf(window);
  const char* name = object ? atk_object_get_name(object) : nullptr;
  return name ? wxString::FromUTF8(name) : wxString();
}

}  // namespace accessible
