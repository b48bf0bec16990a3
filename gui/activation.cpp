#include "gui/activation.h"

#include <wx/textentry.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <cstdint>

#include <gtk/gtk.h>

// Last: Xlib's macros would clash with the tool kit's names.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

namespace activation {

namespace {

GdkWindow* DisplayWindow(wxTopLevelWindow* window) {
  return window && window->GetHandle() ? gtk_widget_get_window(window->GetHandle()) : nullptr;
}

// The X window of the main window; when the window manager first showed it again and first made
// it active since it was last hidden.
unsigned long g_watched = 0;
unsigned long g_shownAt = 0;
unsigned long g_activatedAt = 0;

// Who hears of the window manager's acts.
void (*g_heard)(void*, unsigned long) = nullptr;
void* g_heardData = nullptr;

// The input extension's number on the display (0: it has none), and who hears of the presses
// made anywhere on it.
int g_input = 0;
void (*g_pressed)(void*) = nullptr;
void* g_pressedData = nullptr;

// The window's property `name` of `type`, the first of its numbers; `none` when it has none.
unsigned long Property(Display* display, Window window, const char* name, Atom type, unsigned long none) {
  Atom got = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  unsigned long value = none;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, type, &got, &format, &count,
                         &after, &data) == Success && data && count >= 1 && format == 32)
    value = *reinterpret_cast<unsigned long*>(data);
  if (data) XFree(data);
  return value;
}

// Whether the pointer is on one of the program's own windows (its tray icon too): the tool kit
// tells of a press of a button there itself.
bool PointerOnProgram(Display* display) {
  Window root = 0, child = 0, deepest = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int buttons = 0;
  for (Window at = DefaultRootWindow(display);
       XQueryPointer(display, at, &root, &child, &rootX, &rootY, &x, &y, &buttons) && child; at = child)
    deepest = child;
  GdkDisplay* own = gdk_x11_lookup_xdisplay(display);
  return deepest && own && gdk_x11_window_lookup_for_display(own, deepest);
}

void Heard(unsigned long window) {
  if (g_heard) g_heard(g_heardData, window);
}

// Sees every event from the display before the tool kit does, and lets it through. The presses
// of keys and buttons come through the input extension.
GdkFilterReturn HearTimes(GdkXEvent* xevent, GdkEvent*, gpointer) {
  const auto* event = static_cast<const XEvent*>(xevent);
  if (event->type == PropertyNotify) {
    Display* display = event->xproperty.display;
    const Window root = DefaultRootWindow(display);
    static const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    static const Atom state = XInternAtom(display, "WM_STATE", False);
    if (event->xproperty.window == root && event->xproperty.atom == active) {
      const unsigned long window = Property(display, root, "_NET_ACTIVE_WINDOW", XA_WINDOW, 0);
      if (window && window == g_watched && !g_activatedAt) g_activatedAt = event->xproperty.time;
      Heard(window);
    } else if (event->xproperty.window == g_watched && event->xproperty.atom == state) {
      if (Property(display, g_watched, "WM_STATE", state, WithdrawnState) != NormalState) {
        g_shownAt = g_activatedAt = 0;
      } else if (!g_shownAt) {
        g_shownAt = event->xproperty.time;
        Heard(g_watched);
      }
    }
  } else if (event->type == GenericEvent && g_pressed && g_input != 0 && event->xcookie.extension == g_input &&
             (event->xcookie.evtype == XI_RawKeyPress || event->xcookie.evtype == XI_RawButtonPress)) {
    if (event->xcookie.evtype == XI_RawKeyPress || !PointerOnProgram(event->xcookie.display)) g_pressed(g_pressedData);
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace

bool OnDisplay(wxTopLevelWindow* window) {
  auto* display = static_cast<Display*>(wxGetDisplayInfo().dpy);
  GdkWindow* shown = DisplayWindow(window);
  XWindowAttributes attributes{};
  return window->IsShown() && shown && display && wxGetDisplayInfo().type == wxDisplayX11 &&
         XGetWindowAttributes(display, gdk_x11_window_get_xid(shown), &attributes) && attributes.map_state == IsViewable;
}

wxTopLevelWindow* Active() {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* top = static_cast<wxTopLevelWindow*>(window);
    if (top->IsActive()) return top;
  }
  return nullptr;
}

void HearUserTimes(wxTopLevelWindow* main) {
  static bool heard = false;
  if (wxGetDisplayInfo().type != wxDisplayX11) return;
  GdkWindow* shown = DisplayWindow(main);
  if (shown) g_watched = gdk_x11_window_get_xid(shown);
  if (!heard) {
    gdk_window_add_filter(nullptr, &HearTimes, nullptr);
    // The root tells when the window manager makes another window active, of any program.
    auto* display = static_cast<Display*>(wxGetDisplayInfo().dpy);
    XWindowAttributes root{};
    if (display && XGetWindowAttributes(display, DefaultRootWindow(display), &root))
      XSelectInput(display, DefaultRootWindow(display), root.your_event_mask | PropertyChangeMask);
  }
  heard = true;
}

void HearActivations(void (*heard)(void* data, unsigned long window), void* data) {
  g_heard = heard;
  g_heardData = data;
}

unsigned long WithKeyboardOnDisplay() {
  auto* display = static_cast<Display*>(wxGetDisplayInfo().dpy);
  if (!display || wxGetDisplayInfo().type != wxDisplayX11) return 0;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus == None || focus == PointerRoot) return 0;
  // Up from the window with the keyboard to a top-level one: the program's, or one that the
  // window manager manages (it has a state).
  static const Atom state = XInternAtom(display, "WM_STATE", False);
  const unsigned long unmanaged = WithdrawnState + 100;
  const Window root = DefaultRootWindow(display);
  for (Window at = focus; at && at != root;) {
    for (wxWindow* window : wxTopLevelWindows)
      if (IsWindowOf(static_cast<wxTopLevelWindow*>(window), at)) return at;
    if (Property(display, at, "WM_STATE", state, unmanaged) != unmanaged) return at;
    Window parent = 0, top = 0;
    Window* children = nullptr;
    unsigned int number = 0;
    if (!XQueryTree(display, at, &top, &parent, &children, &number)) return 0;
    if (children) XFree(children);
    at = parent;
  }
  return 0;
}

bool IsWindowOf(wxTopLevelWindow* top, unsigned long window) {
  GdkWindow* shown = DisplayWindow(top);
  return window != 0 && shown && gdk_x11_window_get_xid(shown) == window;
}

unsigned long TimeInHand() { return gtk_get_current_event_time(); }

unsigned long ShownAgainAt() { return g_shownAt; }

unsigned long MadeActiveAt() { return g_activatedAt; }

bool HearPressesAnywhere(void (*pressed)(void* data), void* data) {
  auto* display = static_cast<Display*>(wxGetDisplayInfo().dpy);
  if (!display || wxGetDisplayInfo().type != wxDisplayX11) return false;
  int event = 0, error = 0;
  if (g_input == 0 && !XQueryExtension(display, "XInputExtension", &g_input, &event, &error)) g_input = 0;
  if (g_input == 0) return false;
  // The presses come raw, to the root, whoever has the keyboard or holds the pointer; the tool
  // kit's own choice of the root's events for the master devices is kept.
  const Window root = DefaultRootWindow(display);
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  int count = 0;
  if (XIEventMask* chosen = XIGetSelectedEvents(display, root, &count)) {
    for (int i = 0; i < count; ++i)
      if (chosen[i].deviceid == XIAllMasterDevices)
        for (int b = 0; b < chosen[i].mask_len && b < int(sizeof bits); ++b) bits[b] = chosen[i].mask[b];
    XFree(chosen);
  }
  if (pressed) {
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawButtonPress);
  } else {
    XIClearMask(bits, XI_RawKeyPress);
    XIClearMask(bits, XI_RawButtonPress);
  }
  XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
  if (XISelectEvents(display, root, &mask, 1) != Success) return false;
  // Heard from the moment the display has the choice: none made before is told.
  XSync(display, False);
  g_pressed = pressed;
  g_pressedData = data;
  return true;
}

namespace {

// Looks at each event the program has from the display and not yet handled, taking none.
Bool IsAct(Display* display, XEvent* event, XPointer found) {
  if (event->type == GenericEvent && event->xcookie.extension == g_input)
    *reinterpret_cast<int*>(found) |= event->xcookie.evtype == XI_RawKeyPress ? 2 : event->xcookie.evtype == XI_RawButtonPress;
  static const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  if (event->type == PropertyNotify && event->xproperty.window == DefaultRootWindow(display) &&
      event->xproperty.atom == active)
    *reinterpret_cast<int*>(found) |= 4;
  return False;
}

}  // namespace

bool ActPending() {
  auto* display = static_cast<Display*>(wxGetDisplayInfo().dpy);
  if (!display || !g_pressed || g_input == 0) return false;
  // Every event the display has made up to now reaches the program first.
  XSync(display, False);
  int found = 0;
  XEvent event{};
  XCheckIfEvent(display, &event, &IsAct, reinterpret_cast<XPointer>(&found));
  return (found & 6) || ((found & 1) && !PointerOnProgram(display));
}

bool TakesKeyboardOnMap(wxTopLevelWindow* window) {
  return window->GetHandle() && gtk_window_get_focus_on_map(GTK_WINDOW(window->GetHandle()));
}

void TakesKeyboardOnMap(wxTopLevelWindow* window, bool takes) {
  if (window->GetHandle()) gtk_window_set_focus_on_map(GTK_WINDOW(window->GetHandle()), takes);
}

namespace {

struct Waiting {
  void (*mapped)(void*);
  void* data;
};

gboolean OnMapEvent(GtkWidget*, GdkEvent*, gpointer waiting) {
  const Waiting called = *static_cast<Waiting*>(waiting);
  called.mapped(called.data);
  return FALSE;
}

void FreeWaiting(gpointer waiting, GClosure*) { delete static_cast<Waiting*>(waiting); }

}  // namespace

unsigned long OnceMapped(wxTopLevelWindow* window, void (*mapped)(void*), void* data) {
  if (!window->GetHandle()) return 0;
  // Called once: the caller forgets it then.
  return g_signal_connect_data(window->GetHandle(), "map-event", G_CALLBACK(&OnMapEvent),
                               new Waiting{mapped, data}, &FreeWaiting, GConnectFlags(0));
}

void Forget(wxTopLevelWindow* window, unsigned long waiting) {
  if (waiting && window->GetHandle()) g_signal_handler_disconnect(window->GetHandle(), waiting);
}

unsigned long Now(wxTopLevelWindow* window) {
  GdkWindow* shown = DisplayWindow(window);
  // The X server's time: a window of another back end than X11 has none.
  return shown && GDK_IS_X11_WINDOW(shown) ? gdk_x11_get_server_time(shown) : 0;
}

void Present(wxTopLevelWindow* window, unsigned long time) {
  if (!window->GetHandle()) {
    window->Raise();
    return;
  }
  gtk_window_present_with_time(GTK_WINDOW(window->GetHandle()), guint32(time));
  if (auto* display = static_cast<Display*>(wxGetDisplayInfo().dpy)) XFlush(display);
}

void HoldDisplay(bool held) {
  auto* display = static_cast<Display*>(wxGetDisplayInfo().dpy);
  if (!display || wxGetDisplayInfo().type != wxDisplayX11) return;
  if (held) XGrabServer(display);
  else XUngrabServer(display);
  XFlush(display);
}

namespace {

// The deepest of `parent`'s controls holding the tool kit's `widget`, within the same window.
wxWindow* Holding(wxWindow* parent, GtkWidget* widget) {
  for (wxWindow* child : parent->GetChildren()) {
    if (child->IsTopLevel() || !child->GetHandle()) continue;
    if (child->GetHandle() != widget && !gtk_widget_is_ancestor(widget, child->GetHandle())) continue;
    wxWindow* deeper = Holding(child, widget);
    return deeper ? deeper : child;
  }
  return nullptr;
}

}  // namespace

wxWindow* WithKeyboardIn(wxWindow* top) {
  GtkWidget* widget = top && top->GetHandle() ? gtk_window_get_focus(GTK_WINDOW(top->GetHandle())) : nullptr;
  return widget ? Holding(top, widget) : nullptr;
}

wxWindow* WithKeyboard() {
  wxWindow* asked = wxWindow::FindFocus();
  wxWindow* holding = WithKeyboardIn(asked ? wxGetTopLevelParent(asked) : nullptr);
  return holding ? holding : asked;
}

void FocusAsLeft(wxWindow* control) {
  auto* field = dynamic_cast<wxTextEntry*>(control);
  long from = 0, to = 0;
  if (field) field->GetSelection(&from, &to);
  control->SetFocus();
  if (field) field->SetSelection(from, to);
}

}  // namespace activation
