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
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

using guitest::PumpUntil;

class Tray : public guitest::MainWindowTest {
 protected:
  void KeyboardBackWhereTheUserLeftIt(programtest::DesktopProgram::Manager windowManager, int roomsTop = 0);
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

// A real click in the middle of the program's icon in the tray.
void ClickTrayIcon() {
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
    sim.MouseClick();
  }
  XCloseDisplay(d);
}

// Clicks the icon in the tray until the main window shows: a click that comes before the icon
// is ready is lost.
void BringBackFromTheTray(wxWindow* frame) {
  for (int click = 0; click < 5 && !frame->IsShown(); ++click) {
    ClickTrayIcon();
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
void Tray::KeyboardBackWhereTheUserLeftIt(programtest::DesktopProgram::Manager windowManager, int roomsTop) {
  auto manager = programtest::DesktopProgram::WindowManager(windowManager);
  ASSERT_TRUE(manager->Up()) << manager->Errors();
  const struct {
    const char* name;
    bool tray;
    std::function<void(wxWindow*)> bringBack;
  } ways[] = {
      {"the tray icon", true, BringBackFromTheTray},
      {"a task bar", false, Activate},
      {"un-iconised", false, [](wxWindow* frame) { static_cast<wxTopLevelWindow*>(frame)->Iconize(false); }},
  };
  enum Place { kMainWindow, kRoom, kComments, kPreferences };
  const struct {
    Place place;
    bool asked;
    // The user then clicked the window beside the field, on no control: the keys still go there.
    bool clickedBeside = false;
  } rows[] = {{kPreferences, true}, {kRoom, true}, {kComments, true}, {kMainWindow, true}, {kRoom, false},
              {kRoom, true, true}};
  const char* const places[] = {"the main window", "a room", "the comments", "the preferences"};
  const std::string site = "http://typed.example/";
  programtest::Screen screen;
  programtest::Keyboard keyboard;
  for (const auto& way : ways) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(way.name) + ", typing in " + places[row.place] +
                   (row.asked ? ", the question answered" : ", the choice remembered") +
                   (row.clickedBeside ? ", clicked beside it" : ""));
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

      // Reduced by the desktop's close of the main window (its close box, a task bar's close), and
      // the program has heard that the window manager iconised it (a user is never quicker).
      {
        std::unique_ptr<AnswerReduce> answer(row.asked ? new AnswerReduce : nullptr);
        ASSERT_TRUE(screen.Close(guitest::TopLevelXWindow(frame)));
        ASSERT_TRUE(PumpUntil([&] {
          return !rooms->IsShown() && !preferences->IsShown() && !comments->IsShown() &&
                 guitest::ManagedState(frame) == (way.tray ? 0 : IconicState) && frame->IsIconized() == !way.tray;
        }));
      }
      way.bringBack(frame);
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
      EXPECT_TRUE(PumpUntil([&] { return top->IsActive() && field->HasFocus(); }, 5000))
          << "active: " << name(wxGetActiveWindow() ? wxGetTopLevelParent(wxGetActiveWindow()) : nullptr);
      guitest::KeyPresses presses;
      ASSERT_TRUE(keyboard.Type("7"));
      EXPECT_TRUE(PumpUntil([&] { return presses.count == 1; })) << "the key went nowhere";
      EXPECT_EQ(before + "7", field->GetValue());
      EXPECT_EQ(field, presses.to) << "the key went to "
                                   << name(presses.to ? wxGetTopLevelParent(presses.to) : nullptr);
      // At once, the user goes to another of the program's windows through the desktop, and types
      // there a moment later: the keyboard is not taken back.
      wxTopLevelWindow* other = top == rooms ? static_cast<wxTopLevelWindow*>(frame) : rooms;
      ASSERT_TRUE(screen.Activate(guitest::TopLevelXWindow(other)));
      EXPECT_TRUE(PumpUntil([&] { return other->IsActive(); }));
      guitest::RunLoopFor(500);
      ASSERT_TRUE(keyboard.Type("8"));
      EXPECT_TRUE(PumpUntil([&] { return presses.count == 2; })) << "the key went nowhere";
      EXPECT_EQ(other, presses.to ? wxGetTopLevelParent(presses.to) : nullptr)
          << "taken back: the key went to " << name(presses.to ? wxGetTopLevelParent(presses.to) : nullptr);
      EXPECT_EQ(before + "7", field->GetValue());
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

}  // namespace
