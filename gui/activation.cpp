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

// The X window of the main window, and when the window manager last changed its state (iconised
// it, showed it again); when it last gave one of the program's windows the keyboard.
unsigned long g_watched = 0;
unsigned long g_stateChanged = 0;
unsigned long g_granted = 0;

// The window manager's last activation heard of, and who hears of them.
unsigned long g_activated = 0;
unsigned long g_activeWindow = 0;
void (*g_heard)(void*, unsigned long) = nullptr;
void* g_heardData = nullptr;

// The input extension's number on the display (0: it has none), and who hears of the presses
// made anywhere on it.
int g_input = 0;
void (*g_pressed)(void*) = nullptr;
void* g_pressedData = nullptr;

// The window the root's _NET_ACTIVE_WINDOW names now; 0 when none.
unsigned long ActiveWindowOf(Display* display) {
  static const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  unsigned long window = 0;
  if (XGetWindowProperty(display, DefaultRootWindow(display), active, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success && data && count == 1 && format == 32)
    window = *reinterpret_cast<unsigned long*>(data);
  if (data) XFree(data);
  return window;
}

// Sees every event from the display before the tool kit does, and lets it through. The presses
// of keys and buttons come through the input extension, and the tool kit keeps their time.
GdkFilterReturn HearTimes(GdkXEvent* xevent, GdkEvent*, gpointer) {
  const auto* event = static_cast<const XEvent*>(xevent);
  if (event->type == PropertyNotify &&
      event->xproperty.window == DefaultRootWindow(event->xproperty.display)) {
    static const Atom active = XInternAtom(event->xproperty.display, "_NET_ACTIVE_WINDOW", False);
    if (event->xproperty.atom == active) {
      g_activeWindow = ActiveWindowOf(event->xproperty.display);
      g_activated = event->xproperty.time;
      if (g_heard) g_heard(g_heardData, g_activeWindow);
    }
  } else if (event->type == PropertyNotify && event->xproperty.window == g_watched) {
    static const Atom state = XInternAtom(event->xproperty.display, "WM_STATE", False);
    if (event->xproperty.atom == state) g_stateChanged = Later(g_stateChanged, event->xproperty.time);
  } else if (event->type == GenericEvent && g_pressed && g_input != 0 && event->xcookie.extension == g_input &&
             (event->xcookie.evtype == XI_RawKeyPress || event->xcookie.evtype == XI_RawButtonPress)) {
    g_pressed(g_pressedData);
  } else if (event->type == ClientMessage && event->xclient.format == 32) {
    static const Atom protocols = XInternAtom(event->xclient.display, "WM_PROTOCOLS", False);
    static const Atom takeFocus = XInternAtom(event->xclient.display, "WM_TAKE_FOCUS", False);
    if (event->xclient.message_type == protocols && Atom(event->xclient.data.l[0]) == takeFocus) {
      const auto time = static_cast<unsigned long>(event->xclient.data.l[1]);
      g_granted = Later(g_granted, time);
    }
  }
  return GDK_FILTER_CONTINUE;
}

unsigned long Pressed() {
  GdkDisplay* display = gdk_display_get_default();
  return display && wxGetDisplayInfo().type == wxDisplayX11 ? gdk_x11_display_get_user_time(display) : 0;
}

}  // namespace

bool IsLater(unsigned long a, unsigned long b) { return int32_t(uint32_t(a) - uint32_t(b)) > 0; }

unsigned long Later(unsigned long a, unsigned long b) {
  if (a == 0 || b == 0) return a + b;
  return IsLater(b, a) ? b : a;
}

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

unsigned long LastActivation(unsigned long* window) {
  *window = g_activeWindow;
  return g_activated;
}

namespace {

enum class Holder { kNoWindow, kProgram, kOtherProgram };

// Who the display gives the keyboard to now, asked of the display itself, not as the program last
// heard: a window of the program, one the window manager manages for another program, or no
// program's window at all (none, the root, the window manager's own, which some keep the keyboard
// in while no window is active).
Holder KeyboardHolder(Display* display) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus == None || focus == PointerRoot) return Holder::kNoWindow;
  static const Atom state = XInternAtom(display, "WM_STATE", False);
  const Window root = DefaultRootWindow(display);
  for (Window at = focus; at && at != root;) {
    for (wxWindow* window : wxTopLevelWindows)
      if (IsWindowOf(static_cast<wxTopLevelWindow*>(window), at)) return Holder::kProgram;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool managed = XGetWindowProperty(display, at, state, 0, 0, False, AnyPropertyType, &type, &format, &count,
                                            &after, &data) == Success && type != None;
    if (data) XFree(data);
    if (managed) return Holder::kOtherProgram;
    Window parent = 0, top = 0;
    Window* children = nullptr;
    unsigned int number = 0;
    if (!XQueryTree(display, at, &top, &parent, &children, &number)) return Holder::kNoWindow;
    if (children) XFree(children);
    at = parent;
  }
  return Holder::kNoWindow;
}

}  // namespace

bool KeyboardElsewhere() {
  if (wxGetDisplayInfo().type != wxDisplayX11) return false;
  return KeyboardHolder(static_cast<Display*>(wxGetDisplayInfo().dpy)) == Holder::kOtherProgram;
}

bool KeyboardInNoWindow() {
  if (wxGetDisplayInfo().type != wxDisplayX11) return false;
  return KeyboardHolder(static_cast<Display*>(wxGetDisplayInfo().dpy)) == Holder::kNoWindow;
}

bool IsWindowOf(wxTopLevelWindow* top, unsigned long window) {
  GdkWindow* shown = DisplayWindow(top);
  return window != 0 && shown && gdk_x11_window_get_xid(shown) == window;
}

unsigned long TimeInHand() { return gtk_get_current_event_time(); }

unsigned long UserTime() {
  const unsigned long inHand = TimeInHand();
  return inHand ? inHand : Later(Pressed(), WindowManagerTime());
}

unsigned long WindowManagerTime() { return Later(g_stateChanged, g_granted); }

bool UserActedSince(unsigned long time) { return Pressed() != 0 && IsLater(Pressed(), time); }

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
