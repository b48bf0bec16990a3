// A real tray host and window manager beside the program: reduced to the tray, the main window
// comes back iconised when the tray goes away; brought back, the program gives the keyboard back
// where the user left it.
#include <gtest/gtest.h>
#include <wx/taskbar.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "gui/loginDialog.h"
#include "gui/myTaskBar.h"
#include "gui/preferencesFrame.h"
#include "gui/reduceDialog.h"
#include "gui/rooms/commentsFrame.h"
#include "gui/rooms/chatRoomPanel.h"
#include "gui/rooms/chatRoomsNotebook.h"
#include "gui/rooms/myTextCtrl.h"
#include "gui/rooms/writeMessagePanel.h"
#include "tests/gui/mainWindowFixture.h"
#include "tests/program/desktopProgram.h"
#include "tests/program/keyboard.h"
#include "tests/program/screen.h"

// Last: Xlib's macros would clash with the toolkit's names.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using guitest::PumpUntil;

class Tray : public guitest::MainWindowTest {
 protected:
  // The rows of the table closed by the close request and left for another of the program's
  // windows (`byTheDesktop` false), or those closed and left otherwise.
  void KeyboardBackWhereTheUserLeftIt(programtest::DesktopProgram::Manager windowManager, int roomsTop = 0,
                                      bool byTheDesktop = false);
};

// The program's tray icons on the display, mapped: `inTray` of them held by a tray host, the
// others left standing on their own.
struct Icons {
  int inTray = 0;
  int astray = 0;
  // One held by a tray host, where the user clicks it.
  Window held = 0;
};

void CountIcons(Display* d, Window window, bool underTray, Icons* icons) {
  XClassHint hint{};
  if (XGetClassHint(d, window, &hint)) {
    underTray = underTray || (hint.res_class && std::string(hint.res_class) == "trayer");
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  const Atom embed = XInternAtom(d, "_XEMBED_INFO", False), pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool ours = false;
  if (XGetWindowProperty(d, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success && count == 1)
    ours = *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(getpid());
  if (data) XFree(data);
  int properties = 0;
  Atom* names = ours ? XListProperties(d, window, &properties) : nullptr;
  const bool icon = names && std::find(names, names + properties, embed) != names + properties;
  if (names) XFree(names);
  XWindowAttributes attributes{};
  if (icon && XGetWindowAttributes(d, window, &attributes) && attributes.map_state == IsViewable) {
    ++(underTray ? icons->inTray : icons->astray);
    if (underTray) icons->held = window;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, window, &root, &parent, &children, &n)) return;
  for (unsigned i = 0; i < n; ++i) CountIcons(d, children[i], underTray, icons);
  if (children) XFree(children);
}

Icons ShownIcons() {
  Display* d = XOpenDisplay(nullptr);
  Icons icons;
  CountIcons(d, DefaultRootWindow(d), false, &icons);
  XCloseDisplay(d);
  return icons;
}

// A real click in the middle of the program's icon in the tray; with `apart` 0 a double-click, and
// with more a second click that many milliseconds later, the program going on meanwhile.
void ClickTrayIcon(int apart = -1) {
  Display* d = XOpenDisplay(nullptr);
  Icons icons;
  CountIcons(d, DefaultRootWindow(d), false, &icons);
  XWindowAttributes attributes{};
  int x = 0, y = 0;
  Window child = 0;
  if (icons.held && XGetWindowAttributes(d, icons.held, &attributes) &&
      XTranslateCoordinates(d, icons.held, DefaultRootWindow(d), 0, 0, &x, &y, &child)) {
    wxUIActionSimulator sim;
    sim.MouseMove(x + attributes.width / 2, y + attributes.height / 2);
    if (apart == 0) {
      sim.MouseDblClick();
    } else {
      sim.MouseClick();
      if (apart > 0) guitest::RunLoopFor(apart);
      if (apart > 0) sim.MouseClick();
    }
  }
  XCloseDisplay(d);
}

// Clicks the icon in the tray until the main window shows: a click that comes before the icon
// is ready is lost.
void BringBackFromTheTray(wxWindow* frame, int apart = -1) {
  for (int click = 0; click < 5 && !frame->IsShown(); ++click) {
    ClickTrayIcon(apart);
    PumpUntil([&] { return frame->IsShown(); }, 2000);
  }
}

// The main window is back on the screen and the program has heard so: the display has it mapped
// (asked through the program's own connection, which then holds the news of the map), and the
// program takes that news in. A close before that would be undone: the tool kit takes the news
// of a map that comes after a hide for a show, and the window hidden to the tray would stand as
// shown while off the screen.
bool Back(wxWindow* frame) {
  Display* d = static_cast<Display*>(wxGetDisplayInfo().dpy);
  XWindowAttributes attributes{};
  const bool back = frame->IsShown() && guitest::ManagedState(frame) == NormalState &&
                    XGetWindowAttributes(d, guitest::TopLevelXWindow(frame), &attributes) &&
                    attributes.map_state == IsViewable;
  if (back) guitest::Pump(10);
  return back;
}

// Asks the window manager to bring `frame` forward as a task bar or a pager does, from its icon
// too.
void Activate(wxWindow* frame) {
  Display* d = static_cast<Display*>(wxGetDisplayInfo().dpy);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = guitest::TopLevelXWindow(frame);
  event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // a pager
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(d);
}

// Another program's window beside ours, on a connection of its own: the user clicks into it, and
// the keys typed then go to it, none to the program. One that `tellsTimes` tells the window
// manager the time of its user's last press, as the desktop's programs do; many terminals and X
// programs tell it nothing.
class OtherProgram {
 public:
  explicit OtherProgram(bool tellsTimes) : m_display(XOpenDisplay(nullptr)), m_tellsTimes(tellsTimes) {
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), kX, kY, kSize, kSize, 0, 0, 0xffffff);
    XStoreName(m_display, m_window, "Another program");
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(m_display, m_window, &hints);
    XSizeHints place{};
    place.flags = USPosition | PPosition;
    place.x = kX;
    place.y = kY;
    XSetWMNormalHints(m_display, m_window, &place);
    // The pointer taken from it by a grab, the keyboard given to it, and the program's requests for
    // the keyboard (sent to the root, which every connection watching it gets too).
    XSelectInput(m_display, m_window,
                 KeyPressMask | ButtonPressMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask);
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    XMapWindow(m_display, m_window);
    XSync(m_display, False);
  }
  ~OtherProgram() {
    XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  // Mapped by the window manager, in its frame.
  bool Shown() {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(m_display, m_window, &attributes) && attributes.map_state == IsViewable;
  }
  // The display gives it the keyboard.
  bool HasKeyboard() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    return focus == m_window;
  }
  // A real click in its middle, sent now; the display has it once this returns. As the desktop's
  // programs do, one that tells times tells the window manager the time of the user's press once
  // it has it: a window manager refuses the keyboard to a window asking as of an earlier time.
  // Now and then metacity, on a loaded display, lets a click go a moment after it made another
  // window active: the window never gets the press, or gets it before metacity has seen the
  // keyboard leave it (only then does metacity watch for clicks on it) and never the keyboard,
  // which stays where it was. The user, seeing nothing happen, clicks again, and the row tells
  // so. A click lost while the pointer was held by a grab other than the window manager's own
  // around this window, or while the program asked for the keyboard, or the keyboard given to
  // the window and taken from it again, is the program's doing: the row fails.
  void Click() {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), kSize / 2, kSize / 2, &x, &y, &child);
    const Atom active = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    XEvent press{};
    for (int click = 0; click < 3 && !(click > 0 && HasKeyboard()); ++click) {
      // What came before the click is none of its loss.
      XSync(m_display, False);
      XEvent seen{};
      while (XCheckMaskEvent(m_display, EnterWindowMask | LeaveWindowMask | FocusChangeMask | SubstructureNotifyMask,
                             &seen) ||
             XCheckTypedEvent(m_display, ClientMessage, &seen)) {
      }
      press = XEvent{};
      XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
      XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
      XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
      XSync(m_display, False);
      bool grabbed = false, asked = false, given = false;
      // The press, and the keyboard with it.
      for (int wait = 0; wait < 400 && !(press.type == ButtonPress && HasKeyboard()); ++wait) {
        if (press.type != ButtonPress) XCheckTypedWindowEvent(m_display, m_window, ButtonPress, &press);
        while (XCheckWindowEvent(m_display, m_window, EnterWindowMask | LeaveWindowMask | FocusChangeMask, &seen)) {
          if (seen.type == FocusIn)
            given = given || (seen.xfocus.mode == NotifyNormal && seen.xfocus.detail != NotifyPointer);
          else if (seen.type != FocusOut)
            grabbed = grabbed || (seen.xcrossing.mode != NotifyNormal && seen.xcrossing.detail != NotifyAncestor);
        }
        while (XCheckTypedEvent(m_display, ClientMessage, &seen))
          asked = asked || (seen.xclient.message_type == active && seen.xclient.data.l[0] == 1);
        usleep(5000);
      }
      if (press.type == ButtonPress && HasKeyboard()) break;
      // A grab held still.
      if (XGrabPointer(m_display, m_window, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) ==
          GrabSuccess)
        XUngrabPointer(m_display, CurrentTime);
      else
        grabbed = true;
      const char* const lost = press.type == ButtonPress ? "the click gave the other program no keyboard"
                                                         : "the click never reached the other program";
      const bool taken = given && !HasKeyboard();
      if (grabbed || asked || taken) {
        ADD_FAILURE() << lost << ": "
                      << (taken    ? "the keyboard was taken from it"
                          : grabbed ? "the pointer was held by a grab meanwhile"
                                    : "the pointer was free, the program asking for the keyboard meanwhile");
        return;
      }
      std::printf("%s, with no grab and no request of the program's: clicked again\n", lost);
    }
    if (press.type != ButtonPress) return;
    m_pressedAt = press.xbutton.time;
    if (!m_tellsTimes) return;
    XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&m_pressedAt), 1);
    XSync(m_display, False);
  }
  // Takes the keyboard with no press the program hears of: the display as it stands when the
  // user's click has given it the keyboard and the program has yet to hear of the press.
  void TakeKeyboard() {
    XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
    XSync(m_display, False);
    for (int wait = 0; wait < 400 && !HasKeyboard(); ++wait) usleep(5000);
  }
  // The time of its last click's press.
  unsigned long PressedAt() const { return m_pressedAt; }
  // The keys it received, read from its own connection.
  int KeysReceived() {
    XEvent event{};
    while (XCheckWindowEvent(m_display, m_window, KeyPressMask | ButtonPressMask, &event))
      if (event.type == KeyPress) ++m_keys;
    return m_keys;
  }

 private:
  // Right of the main window, above the tray.
  static constexpr int kX = 1090, kY = 720, kSize = 160;
  Display* m_display;
  const bool m_tellsTimes;
  Window m_window = 0;
  int m_keys = 0;
  unsigned long m_pressedAt = 0;
};

// A real press and release of the pointer on the close box of the frame the window manager put
// around `frame`: the rightmost button of its caption.
void PressCloseBox(wxWindow* frame) {
  const wxPoint caption = guitest::CaptionPoint(frame);
  Display* d = static_cast<Display*>(wxGetDisplayInfo().dpy);
  XWindowAttributes attributes{};
  int x = 0, y = 0;
  Window child = 0;
  XGetWindowAttributes(d, guitest::TopLevelXWindow(frame), &attributes);
  XTranslateCoordinates(d, guitest::TopLevelXWindow(frame), DefaultRootWindow(d), 0, 0, &x, &y, &child);
  // Half the caption's height in from the window's right edge.
  const wxPoint box(x + attributes.width - std::max(y - caption.y, 8), caption.y);
  guitest::SendPointerTo(box);
  PumpUntil([&] { return wxGetMousePosition() == box; }, 3000);
  wxUIActionSimulator().MouseClick();
}

// The program's requests for the keyboard as the window manager receives them: a window asks by a
// message to the display's root, which every connection watching the root gets too. A pager's
// own requests (the test's task bar) are not counted.
class KeyboardRequests {
 public:
  KeyboardRequests() : m_display(XOpenDisplay(nullptr)) {
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    XSync(m_display, False);
  }
  ~KeyboardRequests() { XCloseDisplay(m_display); }
  KeyboardRequests(const KeyboardRequests&) = delete;
  KeyboardRequests& operator=(const KeyboardRequests&) = delete;

  // Those received up to now.
  int Count() {
    XSync(m_display, False);
    const Atom active = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    while (XPending(m_display)) {
      XEvent event{};
      XNextEvent(m_display, &event);
      if (event.type == ClientMessage && event.xclient.message_type == active && event.xclient.data.l[0] == 1)
        ++m_count;
    }
    return m_count;
  }

 private:
  Display* m_display;
  int m_count = 0;
};

// The user's click into another program at the very moment the program hears that one of its
// windows is active after a bring-back: before it can hear of the click. Or, once `unheard` holds
// (the window manager made the main window active), the keyboard in the other program with no
// press the program hears of: the display as the user's click leaves it a moment later.
class ElsewhereAtOnce : public wxEventFilter {
 public:
  ElsewhereAtOnce(OtherProgram* other, std::function<bool()> unheard) : m_other(other), m_unheard(std::move(unheard)) {
    wxEvtHandler::AddFilter(this);
  }
  ~ElsewhereAtOnce() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    const bool active = event.GetEventType() == wxEVT_ACTIVATE && static_cast<wxActivateEvent&>(event).GetActive();
    if (m_sent || (m_unheard ? !m_unheard() : !active)) return Event_Skip;
    m_sent = true;
    if (m_unheard) m_other->TakeKeyboard();
    else m_other->Click();
    return Event_Skip;
  }
  bool Sent() const { return m_sent; }

 private:
  OtherProgram* m_other;
  const std::function<bool()> m_unheard;
  bool m_sent = false;
};

// Another program taking the keyboard itself, with no press (as Tk's `focus -force` and many X
// programs do), the moment the display has mapped the window the program gives the keyboard back
// to, before the program hears of it; the window manager, busy a moment, answers once the program
// has nothing left to do.
class TakenAtMap : public wxEventFilter {
 public:
  TakenAtMap(wxWindow* top, OtherProgram* other, programtest::DesktopProgram* manager)
      : m_top(top), m_other(other), m_manager(manager) {
    gdk_window_add_filter(nullptr, &Take, this);
    wxEvtHandler::AddFilter(this);
  }
  ~TakenAtMap() override {
    gdk_window_remove_filter(nullptr, &Take, this);
    wxEvtHandler::RemoveFilter(this);
    if (m_paused) m_manager->Pause(false);
  }
  int FilterEvent(wxEvent& event) override {
    if (m_paused && event.GetEventType() == wxEVT_IDLE) m_manager->Pause(m_paused = false);
    return Event_Skip;
  }

 private:
  // At the first event from the display once the program has shown its windows again.
  static GdkFilterReturn Take(GdkXEvent*, GdkEvent*, gpointer data) {
    auto* at = static_cast<TakenAtMap*>(data);
    if (at->m_taken || !at->m_top->IsShown()) return GDK_FILTER_CONTINUE;
    at->m_taken = true;
    Display* d = static_cast<Display*>(wxGetDisplayInfo().dpy);
    XWindowAttributes attributes{};
    for (int wait = 0; wait < 1000; ++wait) {
      if (XGetWindowAttributes(d, guitest::TopLevelXWindow(at->m_top), &attributes) &&
          attributes.map_state == IsViewable)
        break;
      usleep(5000);
    }
    at->m_manager->Pause(at->m_paused = true);
    at->m_other->TakeKeyboard();
    return GDK_FILTER_CONTINUE;
  }
  wxWindow* m_top;
  OtherProgram* m_other;
  programtest::DesktopProgram* m_manager;
  bool m_taken = false;
  bool m_paused = false;
};

// The program busy a moment longer than a bring-back lasts (drawing its windows on a loaded
// machine) as the root tells that the window manager made the main window active, the first time.
GdkFilterReturn BusyAtActivation(GdkXEvent* xevent, GdkEvent*, gpointer main) {
  const auto* event = static_cast<const XEvent*>(xevent);
  Display* d = event->xany.display;
  Window* active = nullptr;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  if (event->type != PropertyNotify || event->xproperty.atom != XInternAtom(d, "_NET_ACTIVE_WINDOW", False) ||
      XGetWindowProperty(d, DefaultRootWindow(d), event->xproperty.atom, 0, 1, False, XA_WINDOW, &type, &format,
                         &count, &after, reinterpret_cast<unsigned char**>(&active)) != Success)
    return GDK_FILTER_CONTINUE;
  if (active && count == 1 && *active == reinterpret_cast<Window>(main)) {
    gdk_window_remove_filter(nullptr, &BusyAtActivation, main);
    usleep(1200 * 1000);
  }
  if (active) XFree(active);
  return GDK_FILTER_CONTINUE;
}

// Reduced to the tray, the program stays within the user's reach when the tray goes away (the
// panel ends): the main window comes back iconised, managed by the window manager; reducing
// again once a tray is back hides it, and that tray going away brings it back again. The chat
// rooms on screen go with it and come back when the user brings it back, from the tray or from
// its icon, not while it is iconised.
TEST_F(Tray, GoneWhileReducedTheMainWindowComesBackIconised) {
  auto manager = programtest::DesktopProgram::WindowManager();
  ASSERT_TRUE(manager->Up()) << manager->Errors();
  Config::GetInstance()->SetRememberClose(true);
  Config::GetInstance()->SetClose(false);
  guitest::SpyMainFrame* frame = Open();
  ASSERT_TRUE(PumpUntil([&] { return guitest::ManagedState(frame) == NormalState; }));
  auto* rooms = guitest::FindChild<ChatRoomsNotebook>(frame, [](ChatRoomsNotebook*) { return true; });
  rooms->CreateChatRoom("http://kept.example/", "kept.example", "Chatroom opened");
  rooms->Show(true);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto tray = programtest::DesktopProgram::TrayHost();
    ASSERT_TRUE(tray->Up()) << tray->Errors();
    ASSERT_TRUE(PumpUntil([] { return wxTaskBarIcon::IsAvailable(); }));
    // The icon comes to a tray that came after it, the first time and again.
    EXPECT_TRUE(PumpUntil([] { return ShownIcons().inTray == 1; }));
    if (round == 1) {
      // A tray host may take the icon's window with it before the program has heard: the
      // display refuses what the tool kit then asks of that window, and the program goes on.
      Display* other = XOpenDisplay(nullptr);
      XDestroyWindow(other, ShownIcons().held);
      XSync(other, False);
      XCloseDisplay(other);
      frame->GetTaskBar()->RemoveIcon();
      frame->GetTaskBar()->ChangeStatus();
      EXPECT_TRUE(PumpUntil([] { return ShownIcons().inTray == 1; }));
    }
    // The user brings the window back from the previous round, then closes it.
    Activate(frame);
    ASSERT_TRUE(PumpUntil([&] { return Back(frame); }));
    EXPECT_TRUE(PumpUntil([&] { return rooms->IsShownOnScreen(); }));
    frame->Close();
    ASSERT_TRUE(PumpUntil([&] { return !frame->IsShown() && guitest::ManagedState(frame) != NormalState; }))
        << frame->IsShown() << " " << guitest::ManagedState(frame);
    // Nothing changes while the tray is there.
    guitest::RunLoopFor(1500);
    EXPECT_FALSE(frame->IsShown());
    EXPECT_TRUE(frame->GetTrayWatch().IsRunning());
    if (round == 0) {
      // The user brings the window back from the tray: the watch stops, and starts again when
      // the window goes back to the tray.
      BringBackFromTheTray(frame);
      ASSERT_TRUE(PumpUntil([&] { return Back(frame); }));
      EXPECT_TRUE(PumpUntil([&] { return rooms->IsShownOnScreen(); }));
      EXPECT_TRUE(PumpUntil([&] { return !frame->GetTrayWatch().IsRunning(); }, 3000));
      frame->Close();
      ASSERT_TRUE(PumpUntil([&] { return !frame->IsShown() && guitest::ManagedState(frame) != NormalState; }));
      EXPECT_TRUE(frame->GetTrayWatch().IsRunning());
    }
    tray->End();
    // The watch brings the window back, and stops there.
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShown(); }));
    EXPECT_FALSE(frame->GetTrayWatch().IsRunning());
    EXPECT_TRUE(PumpUntil([&] { return guitest::ManagedState(frame) == IconicState; })) << guitest::ManagedState(frame);
    EXPECT_TRUE(frame->iconized);
    EXPECT_FALSE(rooms->IsShown());
    // The icon waits for the next tray, out of sight.
    EXPECT_TRUE(frame->GetTaskBar()->IsIconInstalled());
    EXPECT_EQ(0, ShownIcons().astray + ShownIcons().inTray);
  }
}

// Where the display shows the top-level window holding `w`: the top left corner of its own
// window (inside the frame a window manager puts around it), on the screen.
wxPoint OnScreen(wxWindow* w) {
  Display* d = static_cast<Display*>(wxGetDisplayInfo().dpy);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(d, guitest::TopLevelXWindow(w), DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return wxPoint(x, y);
}

// Answers the exit-or-reduce question with a real click on its Reduce button once it is on screen.
class AnswerReduce : public wxTimer {
 public:
  AnswerReduce() { Start(20); }

 private:
  void Notify() override {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* question = dynamic_cast<ReduceDialog*>(w);
      if (!question || !question->IsModal() || !guitest::Managed(question)) continue;
      Stop();
      guitest::ClickOn(guitest::ButtonLabelled(question, "&Reduce"));
      return;
    }
  }
};

// Reduced with the chat rooms (their top at `roomsTop`), the preferences and a site's comments on
// screen, the user typing in a field of the main window, a room, the comments or the preferences;
// reduced as a new user does (the question answered Reduce) or by the choice remembered, also
// after a click on the window beside the field (the keys still go to the field); brought
// back from the tray icon, from a task bar (the window iconised where there is no tray) or
// un-iconised: every window comes back where it was, and the keys typed next go on in that field
// after what it held, not into the last window shown again. The user then takes the keyboard to
// another of the program's windows through the desktop, at once: it stays there.
void Tray::KeyboardBackWhereTheUserLeftIt(programtest::DesktopProgram::Manager windowManager, int roomsTop,
                                          bool byTheDesktop) {
  auto manager = programtest::DesktopProgram::WindowManager(windowManager);
  ASSERT_TRUE(manager->Up()) << manager->Errors();
  const struct {
    const char* name;
    bool tray;
    std::function<void(wxWindow*)> bringBack;
  } ways[] = {
      {"the tray icon", true, [](wxWindow* frame) { BringBackFromTheTray(frame); }},
      {"a task bar", false, Activate},
      // Un-iconised through the desktop: a pager asks the window manager to map it again.
      {"un-iconised", false,
       [](wxWindow* frame) {
         Display* pager = XOpenDisplay(nullptr);
         XMapRaised(pager, guitest::TopLevelXWindow(frame));
         XCloseDisplay(pager);
       }},
  };
  enum Place { kMainWindow, kRoom, kComments, kPreferences };
  // How the main window is closed: by the window manager's close request (a task bar's close), by
  // a press on the close box of its frame, by Alt+F4 once a task bar made it active.
  enum Closed { kRequest, kCloseBox, kAltF4 };
  // What the user does once the program is back: goes to another of its windows at once through
  // the desktop; having gone to another program after the reduce, comes back to the main window
  // later by its caption, a task bar or the tray icon; goes to another program the moment the
  // program hears it is back; goes to the comments window from a task bar, having typed in its
  // field before; goes to another program a moment after the window manager made the main window
  // active, the program yet to hear of the press; goes to another window of the program, the program
  // busy as the root tells of the main window made active; is kept out by another program that takes
  // the keyboard itself as the window is mapped; clicks at once another field of the preferences.
  enum Then { kOtherWindow, kMainByCaption, kMainByTaskBar, kOtherProgram, kCommentsByTaskBar, kMainByTrayIcon,
              kOtherProgramUnheard, kOtherWindowBusy, kOtherProgramAtMap, kOtherFieldAtOnce };
  // How the user clicks the tray icon: once, a double-click, twice 250 ms apart.
  enum Clicks { kOnce, kDouble, kTwoApart };
  struct Row {
    Place place;
    bool asked;
    // The user then clicked the window beside the field, on no control: the keys still go there.
    bool clickedBeside = false;
    Closed closed = kRequest;
    Then then = kOtherWindow;
    Clicks clicks = kOnce;
    // The other program tells the window manager nothing of its user's times.
    bool quiet = false;
  };
  const std::vector<Row> rows =
      windowManager == programtest::DesktopProgram::Manager::OpenboxFollowingMouse
          ? std::vector<Row>{{kRoom, true, false, kRequest, kOtherFieldAtOnce}}
      : byTheDesktop ? std::vector<Row>{{kRoom, true, false, kCloseBox},
                                      {kComments, false, false, kCloseBox},
                                      {kPreferences, true, false, kAltF4},
                                      {kRoom, true, false, kRequest, kMainByCaption},
                                      {kComments, false, false, kRequest, kMainByTaskBar},
                                      {kRoom, true, false, kRequest, kOtherProgram},
                                      {kRoom, true, false, kCloseBox, kCommentsByTaskBar},
                                      {kRoom, true, false, kRequest, kMainByTrayIcon},
                                      {kRoom, true, false, kRequest, kOtherProgram, kOnce, true},
                                      {kRoom, true, false, kRequest, kOtherProgramUnheard, kOnce, true},
                                      {kRoom, true, false, kRequest, kOtherWindowBusy},
                                      {kRoom, true, false, kRequest, kOtherProgramAtMap, kOnce, true}}
                   : std::vector<Row>{{kPreferences, true}, {kRoom, true},  {kComments, true},
                                      {kMainWindow, true},  {kRoom, false}, {kRoom, true, true},
                                      {kRoom, true, false, kRequest, kOtherWindow, kDouble},
                                      {kComments, false, false, kRequest, kOtherWindow, kTwoApart}};
  const char* const places[] = {"the main window", "a room", "the comments", "the preferences"};
  const char* const closes[] = {"", ", closed by its close box", ", closed by Alt+F4"};
  const char* const thens[] = {"", ", the main window later by its caption", ", the main window later by a task bar",
                               ", another program at once", ", the comments by a task bar",
                               ", the main window later by the tray icon",
                               ", another program a moment after the main window was made active",
                               ", busy as the main window is made active",
                               ", another program taking the keyboard as the window is mapped",
                               ", another field of the preferences clicked at once"};
  const char* const clicks[] = {"", ", double-clicked", ", clicked twice 250 ms apart"};
  const std::string site = "http://typed.example/";
  programtest::Screen screen;
  programtest::Keyboard keyboard;
  for (const auto& way : ways) {
    for (const auto& row : rows) {
      if ((row.clicks != kOnce || row.then == kMainByTrayIcon) && !way.tray) continue;
      // Where the window manager makes the main window active, and lets the keyboard stay where a
      // program puts it.
      if (row.then == kOtherProgramUnheard &&
          (windowManager != programtest::DesktopProgram::Manager::Xfwm4 || &way == &ways[2]))
        continue;
      if ((row.then == kOtherProgramAtMap || row.then == kOtherFieldAtOnce) && !way.tray) continue;
      // Where the window manager makes the main window active as it brings it back.
      if (row.then == kOtherWindowBusy && &way != &ways[1]) continue;
      SCOPED_TRACE(std::string(way.name) + clicks[row.clicks] + ", typing in " + places[row.place] +
                   (row.asked ? ", the question answered" : ", the choice remembered") +
                   (row.clickedBeside ? ", clicked beside it" : "") + closes[row.closed] + thens[row.then] +
                   (row.quiet ? ", one that tells no times" : ""));
      Config::GetInstance()->SetRememberClose(!row.asked);
      Config::GetInstance()->SetClose(false);
      auto tray = way.tray ? programtest::DesktopProgram::TrayHost() : nullptr;
      ASSERT_TRUE(PumpUntil([&] { return wxTaskBarIcon::IsAvailable() == way.tray; }));
      guitest::SpyMainFrame* frame = Open();
      // Where it asked to be (a window manager may have placed it elsewhere) before the user opens
      // the other windows.
      ASSERT_TRUE(PumpUntil([&] { return guitest::Managed(frame); }));
      frame->Move(700, 100);
      ASSERT_TRUE(PumpUntil([&] { return OnScreen(frame).x >= 700 && OnScreen(frame).y >= 100; }));
      auto* rooms = guitest::FindChild<ChatRoomsNotebook>(frame, [](ChatRoomsNotebook*) { return true; });
      rooms->CreateChatRoom(site, "typed.example", "Chatroom opened");
      // Open to typing, as once the server accepted the user there.
      WriteMessagePanel* input = rooms->GetChatRoom(site)->GetWriteMessagePanel();
      input->EnableSendMessage(true);
      frame->OnSwitchChatRooms();
      frame->OnSwitchPreferences();
      auto* preferences = guitest::FindChild<PreferencesFrame>(frame, [](PreferencesFrame*) { return true; });
      CommentsFrame::CreateCommentsFor(frame, frame, GetManager(), site, "", 7.5f, "", 0);
      CommentsFrame::OpenCommentsFor(site);
      CommentsFrame* comments = CommentsFrame::Find(site);
      ASSERT_TRUE(comments);
      const auto enabled = [](wxTextCtrl* t) { return t->IsEnabled() && t->IsShown(); };
      wxTextCtrl* const fields[] = {guitest::FindChildren<wxTextCtrl>(frame->GetLoginPanel()).at(0),
                                    static_cast<wxTextCtrl*>(input->GetTextCtrl()), comments->GetCommentText(),
                                    guitest::FindChild<wxTextCtrl>(preferences, enabled)};
      wxTextCtrl* field = fields[row.place];
      ASSERT_TRUE(field);
      // Shown where the window manager put them, the field too, before the user clicks it.
      const auto managed = [&] {
        return guitest::Managed(frame) && guitest::Managed(rooms) && guitest::Managed(preferences) &&
               guitest::Managed(comments) && guitest::Managed(field);
      };
      ASSERT_TRUE(PumpUntil(managed));
      // The chat rooms beside the preferences, docked left of the main window, the comments under
      // them or above them: each window in sight, above the tray.
      const int roomsHeight = std::min(560, 940 - roomsTop);
      rooms->SetSize(0, roomsTop, preferences->GetPosition().x - 20, roomsHeight);
      comments->SetSize(0, roomsTop >= 600 ? 0 : roomsTop + roomsHeight + 60, preferences->GetPosition().x - 20, 360);
      ASSERT_TRUE(PumpUntil([&] { return OnScreen(rooms).y >= roomsTop && managed(); }));
      auto* top = static_cast<wxTopLevelWindow*>(wxGetTopLevelParent(field));
      wxTextCtrl* const commentField = comments->GetCommentText();
      if (row.then == kCommentsByTaskBar) {
        // Typed in the comments' field first.
        ASSERT_TRUE(guitest::ClickOn(commentField, [&] { return commentField->HasFocus() && comments->IsActive(); }));
        keyboard.Type("c");
        ASSERT_TRUE(PumpUntil([&] { return commentField->GetValue().EndsWith("c"); }));
      }
      const wxString commentBefore = commentField->GetValue();
      // The preferences keep a field of their own, and the user comes back to another.
      wxTextCtrl* const clicked = guitest::FindChild<wxTextCtrl>(
          preferences, [&](wxTextCtrl* t) { return enabled(t) && t->IsShownOnScreen() && t != fields[3]; });
      if (row.then == kOtherFieldAtOnce) {
        // From outside: the keyboard follows the pointer as it comes into a window.
        guitest::SendPointerTo(wxPoint(1279, 0));
        ASSERT_TRUE(guitest::ClickOn(fields[3], [&] { return fields[3]->HasFocus() && preferences->IsActive(); }));
      }
      // Another program beside, shown before the user types: it does not take the keyboard from
      // the field as the program closes, and has it from the window manager as the program's
      // windows go.
      const bool later = row.then == kMainByCaption || row.then == kMainByTaskBar || row.then == kMainByTrayIcon;
      // A program under the other one, that takes the keyboard itself now and then.
      auto intruder = row.then == kOtherProgramAtMap ? std::make_unique<OtherProgram>(false) : nullptr;
      auto otherProgram = std::make_unique<OtherProgram>(!row.quiet);
      ASSERT_TRUE(PumpUntil([&] { return otherProgram->Shown(); }));
      // Following the pointer, the window manager gives the new window the keyboard first, and
      // heeds the pointer's moves meanwhile no more: the user points at the field once it has.
      if (row.then == kOtherFieldAtOnce) {
        ASSERT_TRUE(PumpUntil([&] { return otherProgram->HasKeyboard(); }));
      }
      ASSERT_TRUE(guitest::ClickOn(field, [&] { return field->HasFocus() && top->IsActive(); }));
      // Digits in place of what it held: the preferences' fields take a few, and numbers only.
      keyboard.Press("a", "Control_L");
      keyboard.Type("12");
      ASSERT_TRUE(PumpUntil([&] { return field->GetValue() == "12"; }));
      if (row.clickedBeside) {
        // The chat rooms' own margin, under the line that tells who is typing.
        const wxPoint beside = top->ClientToScreen(wxPoint(2, top->GetClientSize().y - 2)) - top->GetScreenPosition();
        ASSERT_TRUE(guitest::ClickAt(top, beside, nullptr));
      }
      const wxString before = field->GetValue();
      const wxPoint frameAt = OnScreen(frame), roomsAt = OnScreen(rooms), preferencesAt = OnScreen(preferences),
                    commentsAt = OnScreen(comments);

      // Reduced by the desktop's close of the main window (its close box, a task bar's close,
      // Alt+F4), and the program has heard that the window manager iconised it (a user is never
      // quicker).
      {
        std::unique_ptr<AnswerReduce> answer(row.asked ? new AnswerReduce : nullptr);
        if (row.closed == kRequest) {
          ASSERT_TRUE(screen.Close(guitest::TopLevelXWindow(frame)));
        } else if (row.closed == kCloseBox) {
          PressCloseBox(frame);
        } else {
          ASSERT_TRUE(screen.Activate(guitest::TopLevelXWindow(frame)));
          ASSERT_TRUE(PumpUntil([&] { return frame->IsActive(); }));
          ASSERT_TRUE(keyboard.Press("F4", "Alt_L"));
        }
        ASSERT_TRUE(PumpUntil([&] {
          return !rooms->IsShown() && !preferences->IsShown() && !comments->IsShown() &&
                 guitest::ManagedState(frame) == (way.tray ? 0 : IconicState) && frame->IsIconized() == !way.tray;
        }));
        EXPECT_TRUE(PumpUntil([&] { return otherProgram->HasKeyboard(); })) << "the other program not made active";
      }
      // Meanwhile in another program, before coming back later.
      if (later) {
        otherProgram->Click();
        ASSERT_TRUE(PumpUntil([&] { return otherProgram->HasKeyboard(); }));
      }
      const bool elsewhere =
          row.then == kOtherProgram || row.then == kOtherProgramUnheard || row.then == kOtherProgramAtMap;
      std::function<bool()> mainActive;
      if (row.then == kOtherProgramUnheard)
        mainActive = [&] { return screen.HasKeyboard(guitest::TopLevelXWindow(frame)); };
      std::unique_ptr<ElsewhereAtOnce> atOnce(
          elsewhere && row.then != kOtherProgramAtMap ? new ElsewhereAtOnce(otherProgram.get(), mainActive) : nullptr);
      if (row.then == kOtherWindowBusy)
        gdk_window_add_filter(nullptr, &BusyAtActivation, reinterpret_cast<gpointer>(guitest::TopLevelXWindow(frame)));
      std::unique_ptr<TakenAtMap> takenAtMap(
          row.then == kOtherProgramAtMap ? new TakenAtMap(top, intruder.get(), manager.get()) : nullptr);
      if (row.clicks == kOnce) way.bringBack(frame);
      else BringBackFromTheTray(frame, row.clicks == kDouble ? 0 : 250);
      const auto name = [&](const wxWindow* w) {
        return w == frame         ? "the main window"
               : w == rooms       ? "the chat rooms"
               : w == preferences ? "the preferences"
               : w == comments    ? "the comments"
                                  : "none";
      };
      ASSERT_TRUE(PumpUntil([&] {
        return Back(frame) && guitest::Managed(rooms) && guitest::Managed(preferences) && guitest::Managed(comments);
      })) << "states " << guitest::ManagedState(frame) << guitest::ManagedState(rooms)
          << guitest::ManagedState(preferences) << guitest::ManagedState(comments);
      // Once the window manager has done drawing the way back from the task bar (openbox).
      PumpUntil([&] { return OnScreen(frame) == frameAt && OnScreen(preferences) == preferencesAt; }, 3000);
      for (const auto& [window, at] : {std::make_pair(static_cast<wxWindow*>(frame), frameAt),
                                       std::make_pair(static_cast<wxWindow*>(rooms), roomsAt),
                                       std::make_pair(static_cast<wxWindow*>(preferences), preferencesAt),
                                       std::make_pair(static_cast<wxWindow*>(comments), commentsAt)}) {
        EXPECT_TRUE(at == OnScreen(window)) << name(window) << " moved from " << at.x << "," << at.y << " to "
                                        << OnScreen(window).x << "," << OnScreen(window).y;
      }
      guitest::KeyPresses presses;
      const auto wentTo = [&] { return name(presses.to ? wxGetTopLevelParent(presses.to) : nullptr); };
      if (later) {
        // The window manager decides where the keyboard is; the tray's click is newer than the
        // user's visit to the other program. Later, the user comes back to the main window and
        // types there: from then on the program asks for nothing.
        if (way.tray) {
          EXPECT_TRUE(PumpUntil([&] { return top->IsActive() && field->HasFocus(); }, 5000)) << "kept from the field";
        }
        guitest::RunLoopFor(1500);
        KeyboardRequests requests;
        if (row.then == kMainByCaption) {
          const wxPoint caption = guitest::CaptionPoint(frame);
          guitest::SendPointerTo(caption);
          ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == caption; }));
          wxUIActionSimulator().MouseClick();
        } else if (row.then == kMainByTrayIcon) {
          ClickTrayIcon();
        } else {
          // A task bar is another program: the user's press in it, then its request with that time.
          otherProgram->Click();
          ASSERT_TRUE(screen.Activate(guitest::TopLevelXWindow(frame), otherProgram->PressedAt()));
        }
        EXPECT_TRUE(PumpUntil([&] { return frame->IsActive(); }));
        guitest::RunLoopFor(600);
        ASSERT_TRUE(keyboard.Type("9"));
        EXPECT_TRUE(PumpUntil([&] { return presses.count == 1; })) << "the key went nowhere";
        EXPECT_EQ(frame, presses.to ? wxGetTopLevelParent(presses.to) : nullptr)
            << "the visit moved: the key went to " << wentTo();
        EXPECT_EQ(before, field->GetValue());
        // A click on the tray icon asks for the main window itself, once.
        EXPECT_EQ(row.then == kMainByTrayIcon ? 1 : 0, requests.Count()) << "the keyboard asked for after the user's visit";
      } else if (elsewhere) {
        // The keyboard stays in the other program, whatever the program was about to do.
        if (atOnce && !PumpUntil([&] { return atOnce->Sent(); }, 5000)) {
          EXPECT_NE(kOtherProgramUnheard, row.then) << "the main window never made active";
          otherProgram->Click();
        }
        OtherProgram* const taker = intruder ? intruder.get() : otherProgram.get();
        EXPECT_TRUE(PumpUntil([&] { return taker->HasKeyboard(); }));
        guitest::RunLoopFor(1000);
        ASSERT_TRUE(keyboard.Type("9"));
        EXPECT_TRUE(PumpUntil([&] { return taker->KeysReceived() == 1; }, 5000))
            << "taken: the key went to " << wentTo();
        EXPECT_EQ(0, presses.count);
        EXPECT_EQ(before, field->GetValue());
      } else if (row.then == kOtherFieldAtOnce) {
        // The press reaches the preferences before the keyboard follows the pointer there.
        const wxPoint at = clicked->GetScreenPosition() + clicked->GetSize() / 2;
        Display* d = static_cast<Display*>(wxGetDisplayInfo().dpy);
        XTestFakeMotionEvent(d, -1, at.x, at.y, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XFlush(d);
        EXPECT_TRUE(PumpUntil([&] { return preferences->IsActive(); }));
        guitest::RunLoopFor(500);
        ASSERT_TRUE(keyboard.Type("7"));
        EXPECT_TRUE(PumpUntil([&] { return presses.count == 1; })) << "the key went nowhere";
        EXPECT_TRUE(clicked == presses.to)
            << "the key went to " << (presses.to == fields[3] ? "the field the preferences kept" : wentTo());
        EXPECT_EQ(before, field->GetValue());
      } else {
        EXPECT_TRUE(PumpUntil([&] { return top->IsActive() && field->HasFocus(); }, 5000))
            << "active: " << name(wxGetActiveWindow() ? wxGetTopLevelParent(wxGetActiveWindow()) : nullptr);
        ASSERT_TRUE(keyboard.Type("7"));
        EXPECT_TRUE(PumpUntil([&] { return presses.count == 1; })) << "the key went nowhere";
        EXPECT_EQ(before + "7", field->GetValue());
        EXPECT_EQ(field, presses.to) << "the key went to " << wentTo();
        if (row.then == kCommentsByTaskBar) {
          // The comments window, activated from a task bar, has the keyboard in its field still.
          ASSERT_TRUE(screen.Activate(guitest::TopLevelXWindow(comments)));
          EXPECT_TRUE(PumpUntil([&] { return comments->IsActive(); }));
          ASSERT_TRUE(keyboard.Type("5"));
          EXPECT_TRUE(PumpUntil([&] { return presses.count == 2; })) << "the key went nowhere";
          EXPECT_EQ(commentField, presses.to)
              << "the key went to " << (presses.to ? presses.to->GetClassInfo()->GetClassName() : L"nothing")
              << " in " << wentTo();
          EXPECT_EQ(commentBefore + "5", commentField->GetValue());
        } else {
          // At once, the user goes to another of the program's windows through the desktop, and
          // types there a moment later: the keyboard is not taken back.
          wxTopLevelWindow* other = top == rooms ? static_cast<wxTopLevelWindow*>(frame) : rooms;
          ASSERT_TRUE(screen.Activate(guitest::TopLevelXWindow(other)));
          EXPECT_TRUE(PumpUntil([&] { return other->IsActive(); }));
          guitest::RunLoopFor(500);
          ASSERT_TRUE(keyboard.Type("8"));
          EXPECT_TRUE(PumpUntil([&] { return presses.count == 2; })) << "the key went nowhere";
          EXPECT_EQ(other, presses.to ? wxGetTopLevelParent(presses.to) : nullptr) << "taken back: the key went to "
                                                                                  << wentTo();
          EXPECT_EQ(before + "7", field->GetValue());
        }
      }
      wxCommandEvent quit;
      frame->OnQuit(quit);
      ASSERT_TRUE(PumpUntil(Gone));
    }
  }
}

TEST_F(Tray, BroughtBackUnderXfwm4TheKeyboardIsWhereTheUserLeftIt) {
  KeyboardBackWhereTheUserLeftIt(programtest::DesktopProgram::Manager::Xfwm4);
}

TEST_F(Tray, BroughtBackUnderMetacityTheKeyboardIsWhereTheUserLeftIt) {
  KeyboardBackWhereTheUserLeftIt(programtest::DesktopProgram::Manager::Metacity);
}

// Openbox places anew a window mapped again without the place it asks for: with the chat rooms
// low on the screen, below where the preferences stand.
TEST_F(Tray, BroughtBackUnderOpenboxEveryWindowIsWhereItWas) {
  KeyboardBackWhereTheUserLeftIt(programtest::DesktopProgram::Manager::Openbox, 640);
}

// Closed by a press on the close box of the main window's frame (the window manager makes it
// active at that press, before the close request) or by Alt+F4, and then the user's later visit
// to the main window, another program at once, a window of the program from a task bar.
TEST_F(Tray, ClosedAndVisitedUnderXfwm4TheKeysGoOnWhereTheUserTyped) {
  KeyboardBackWhereTheUserLeftIt(programtest::DesktopProgram::Manager::Xfwm4, 0, true);
}

TEST_F(Tray, ClosedAndVisitedUnderMetacityTheKeysGoOnWhereTheUserTyped) {
  KeyboardBackWhereTheUserLeftIt(programtest::DesktopProgram::Manager::Metacity, 0, true);
}

TEST_F(Tray, ClosedAndVisitedUnderOpenboxTheKeysGoOnWhereTheUserTyped) {
  KeyboardBackWhereTheUserLeftIt(programtest::DesktopProgram::Manager::Openbox, 640, true);
}

// The keyboard following the pointer a moment after it comes into a window: the user's click in a
// window of the program reaches it before the keyboard does.
TEST_F(Tray, BroughtBackUnderOpenboxFollowingTheMouseTheKeysGoWhereTheUserClicked) {
  KeyboardBackWhereTheUserLeftIt(programtest::DesktopProgram::Manager::OpenboxFollowingMouse, 640);
}

}  // namespace
