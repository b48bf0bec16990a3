#include "gui/activation.h"

#include <wx/textentry.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <cstdint>

#include "widgets/toolkitFunction.h"

// Last: Xlib's macros would clash with the tool kit's names.
#include <X11/Xlib.h>
#include <X11/Xatom.h>

namespace activation {

namespace {

void* DisplayWindow(wxTopLevelWindow* window) {
  using Of = void* (*)(void*);
  static const auto windowOf = toolkit::Find<Of>("gtk_widget_get_window");
  return windowOf && window && window->GetHandle() ? windowOf(window->GetHandle()) : nullptr;
}

// The X window of the main window, and when the window manager last changed its state (iconised
// it, showed it again); when it last gave one of the program's windows the keyboard.
unsigned long g_watched = 0;
unsigned long g_stateChanged = 0;
unsigned long g_granted = 0;
unsigned long g_mainGranted = 0;

// The window manager's last activation heard of, and who hears of them.
unsigned long g_activated = 0;
unsigned long g_activeWindow = 0;
void (*g_heard)(void*, unsigned long) = nullptr;
void* g_heardData = nullptr;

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
int HearTimes(void* xevent, void*, void*) {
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
  } else if (event->type == ClientMessage && event->xclient.format == 32) {
    static const Atom protocols = XInternAtom(event->xclient.display, "WM_PROTOCOLS", False);
    static const Atom takeFocus = XInternAtom(event->xclient.display, "WM_TAKE_FOCUS", False);
    if (event->xclient.message_type == protocols && Atom(event->xclient.data.l[0]) == takeFocus) {
      const auto time = static_cast<unsigned long>(event->xclient.data.l[1]);
      g_granted = Later(g_granted, time);
      if (event->xclient.window == g_watched) g_mainGranted = time;
    }
  }
  return 0;  // go on with the event
}

unsigned long Pressed() {
  using DisplayFn = void* (*)();
  using UserTimeFn = uint32_t (*)(void*);
  static const auto display = toolkit::Find<DisplayFn>("gdk_display_get_default");
  static const auto userTime = toolkit::Find<UserTimeFn>("gdk_x11_display_get_user_time");
  return display && userTime && display() && wxGetDisplayInfo().type == wxDisplayX11 ? userTime(display()) : 0;
}

}  // namespace

bool IsLater(unsigned long a, unsigned long b) { return int32_t(uint32_t(a) - uint32_t(b)) > 0; }

unsigned long Later(unsigned long a, unsigned long b) {
  if (a == 0 || b == 0) return a + b;
  return IsLater(b, a) ? b : a;
}

bool OnDisplay(wxTopLevelWindow* window) {
  using XidOf = unsigned long (*)(void*);
  static const auto xidOf = toolkit::Find<XidOf>("gdk_x11_window_get_xid");
  auto* display = static_cast<Display*>(wxGetDisplayInfo().dpy);
  void* shown = DisplayWindow(window);
  XWindowAttributes attributes{};
  return window->IsShown() && shown && xidOf && display && wxGetDisplayInfo().type == wxDisplayX11 &&
         XGetWindowAttributes(display, xidOf(shown), &attributes) && attributes.map_state == IsViewable;
}

wxTopLevelWindow* Active() {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* top = static_cast<wxTopLevelWindow*>(window);
    if (top->IsActive()) return top;
  }
  return nullptr;
}

void HearUserTimes(wxTopLevelWindow* main) {
  using Filter = int (*)(void*, void*, void*);
  using AddFilter = void (*)(void*, Filter, void*);
  static bool heard = false;
  static const auto addFilter = toolkit::Find<AddFilter>("gdk_window_add_filter");
  using XidOf = unsigned long (*)(void*);
  static const auto xidOf = toolkit::Find<XidOf>("gdk_x11_window_get_xid");
  if (!addFilter || !xidOf || wxGetDisplayInfo().type != wxDisplayX11) return;
  void* shown = DisplayWindow(main);
  if (shown) g_watched = xidOf(shown);
  if (!heard) {
    addFilter(nullptr, &HearTimes, nullptr);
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

bool IsWindowOf(wxTopLevelWindow* top, unsigned long window) {
  using XidOf = unsigned long (*)(void*);
  static const auto xidOf = toolkit::Find<XidOf>("gdk_x11_window_get_xid");
  void* shown = DisplayWindow(top);
  return window != 0 && shown && xidOf && xidOf(shown) == window;
}

unsigned long TimeInHand() {
  using EventTimeFn = uint32_t (*)();
  static const auto current = toolkit::Find<EventTimeFn>("gtk_get_current_event_time");
  return current ? current() : 0;
}

unsigned long UserTime() {
  const unsigned long inHand = TimeInHand();
  return inHand ? inHand : Later(Pressed(), WindowManagerTime());
}

unsigned long WindowManagerTime() { return Later(g_stateChanged, g_granted); }

bool UserActedSince(unsigned long time) { return Pressed() != 0 && IsLater(Pressed(), time); }

bool GivenMainLater() { return g_mainGranted != 0 && g_stateChanged != 0 && IsLater(g_mainGranted, g_stateChanged); }

bool TakesKeyboardOnMap(wxTopLevelWindow* window) {
  using GetFocusOnMap = int (*)(void*);
  static const auto get = toolkit::Find<GetFocusOnMap>("gtk_window_get_focus_on_map");
  return get && window->GetHandle() && get(window->GetHandle()) != 0;
}

void TakesKeyboardOnMap(wxTopLevelWindow* window, bool takes) {
  using SetFocusOnMap = void (*)(void*, int);
  static const auto set = toolkit::Find<SetFocusOnMap>("gtk_window_set_focus_on_map");
  if (set && window->GetHandle()) set(window->GetHandle(), takes ? 1 : 0);
}

namespace {

struct Waiting {
  void (*mapped)(void*);
  void* data;
};

int OnMapEvent(void*, void*, void* waiting) {
  const Waiting called = *static_cast<Waiting*>(waiting);
  called.mapped(called.data);
  return 0;
}

void FreeWaiting(void* waiting, void*) { delete static_cast<Waiting*>(waiting); }

}  // namespace

unsigned long OnceMapped(wxTopLevelWindow* window, void (*mapped)(void*), void* data) {
  using ConnectFn = unsigned long (*)(void*, const char*, void*, void*, void (*)(void*, void*), int);
  static const auto connect = toolkit::Find<ConnectFn>("g_signal_connect_data");
  if (!connect || !window->GetHandle()) return 0;
  // Called once: the caller forgets it then.
  return connect(window->GetHandle(), "map-event", reinterpret_cast<void*>(&OnMapEvent),
                 new Waiting{mapped, data}, &FreeWaiting, 0);
}

void Forget(wxTopLevelWindow* window, unsigned long waiting) {
  using DisconnectFn = void (*)(void*, unsigned long);
  static const auto disconnect = toolkit::Find<DisconnectFn>("g_signal_handler_disconnect");
  if (disconnect && waiting && window->GetHandle()) disconnect(window->GetHandle(), waiting);
}

unsigned long Now(wxTopLevelWindow* window) {
  using ServerTime = uint32_t (*)(void*);
  static const auto serverTime = toolkit::Find<ServerTime>("gdk_x11_get_server_time");
  void* shown = DisplayWindow(window);
  return shown && serverTime ? serverTime(shown) : 0;
}

void Present(wxTopLevelWindow* window, unsigned long time) {
  using PresentWithTime = void (*)(void*, uint32_t);
  static const auto present = toolkit::Find<PresentWithTime>("gtk_window_present_with_time");
  if (!present || !window->GetHandle()) {
    window->Raise();
    return;
  }
  present(window->GetHandle(), uint32_t(time));
}

namespace {

// The deepest of `parent`'s controls holding the tool kit's `widget`, within the same window.
wxWindow* Holding(wxWindow* parent, void* widget) {
  using IsAncestor = int (*)(void*, void*);
  static const auto isAncestor = toolkit::Find<IsAncestor>("gtk_widget_is_ancestor");
  if (!isAncestor) return nullptr;
  for (wxWindow* child : parent->GetChildren()) {
    if (child->IsTopLevel() || !child->GetHandle()) continue;
    if (child->GetHandle() != widget && !isAncestor(widget, child->GetHandle())) continue;
    wxWindow* deeper = Holding(child, widget);
    return deeper ? deeper : child;
  }
  return nullptr;
}

}  // namespace

wxWindow* WithKeyboardIn(wxWindow* top) {
  using FocusOf = void* (*)(void*);
  static const auto focusOf = toolkit::Find<FocusOf>("gtk_window_get_focus");
  void* widget = top && top->GetHandle() && focusOf ? focusOf(top->GetHandle()) : nullptr;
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
