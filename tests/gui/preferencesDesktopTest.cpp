// The preferences window under a real window manager, beside windows kept on top, and the
// "Always on top" choice made there as the program runs.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <vector>

#include "gui/aboutFrame.h"
#include "gui/contacts/contactsShortFrame.h"
#include "gui/loginDialog.h"
#include "gui/notifyFrame.h"
#include "gui/preferencesFrame.h"
#include "gui/profiles/contactInfoFrame.h"
#include "gui/profiles/contactInfoToolTip.h"
#include "gui/rooms/chatRoomPanel.h"
#include "gui/rooms/chatRoomsNotebook.h"
#include "gui/rooms/commentsFrame.h"
#include "gui/rooms/commentsPageLoader.h"
#include "gui/rooms/filesFrame.h"
#include "gui/rooms/myTextCtrl.h"
#include "gui/rooms/smileyGrid.h"
#include "gui/rooms/writeMessagePanel.h"
#include "gui/sites/contactButtonBitmap.h"
#include "gui/sites/siteInfoToolTip.h"
#include "gui/sites/webSiteInfoFrame.h"
#include "tests/gui/httpTestServer.h"
#include "tests/gui/mainWindowFixture.h"
#include "tests/gui/sites/sitesSessionFixture.h"
#include "tests/program/desktopProgram.h"
#include "tests/program/screen.h"
#include "tests/support/lateness.h"

namespace {

using guitest::ButtonLabelled;
using guitest::FindChild;
using guitest::FindChildren;

wxTextCtrl* Field(wxWindow* w, int n) { return FindChildren<wxTextCtrl>(w).at(n); }

}  // namespace

namespace {

// Under a real window manager, with the main window and the chat rooms kept on top or not: the
// preferences window opened from the main window lies in front of them where they overlap (the
// pointer over its caption is over it), takes real clicks and keys, and once cancelled hands the
// keyboard back to the field the user was typing in; where a log-in made from the tray meanwhile
// put the sites panel in place of that field, to a control of the main window on screen.
class PreferencesOnADesktop : public guitest::MainWindowTest {};

TEST_F(PreferencesOnADesktop, InFrontOfTheWindowsKeptOnTopAndTheKeyboardGoesBack) {
  auto manager = programtest::DesktopProgram::WindowManager();
  ASSERT_TRUE(manager->Up()) << manager->Errors();
  testserver::TestServer& server = UseTestServer();
  for (const bool onTop : {true, false}) {
    SCOPED_TRACE(onTop ? "kept on top" : "not on top");
    Config::GetInstance()->SetAlwaysTopStatus(onTop);
    guitest::SpyMainFrame* frame = Open();
    frame->OnSwitchChatRooms();
    ChatRoomsNotebook* rooms = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
      if (auto* found = dynamic_cast<ChatRoomsNotebook*>(top)) rooms = found;
    ASSERT_TRUE(rooms);
    // The chat rooms stand over the place where the preferences dock, left of the main window.
    rooms->SetSize(0, 0, frame->GetScreenPosition().x + 60, 700);
    ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::Managed(rooms) && rooms->GetScreenRect().GetRight() > 700; }));

    wxTextCtrl* login = FindChildren<wxTextCtrl>(frame->GetLoginPanel()).at(0);
    ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::Managed(login); }));
    ASSERT_TRUE(guitest::ClickOn(login, [&] { return login->HasFocus(); }));
    frame->OnSwitchPreferences();
    auto* window = FindChild<PreferencesFrame>(frame, [](PreferencesFrame*) { return true; });
    wxWindow* caption = window->GetChildren().front();
    ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::Managed(caption); }));
    ASSERT_TRUE(rooms->GetScreenRect().Contains(window->GetScreenPosition() + wxPoint(8, 8)));
    ASSERT_TRUE(guitest::MovePointer(caption, caption->GetScreenPosition() + wxPoint(8, 4)));

    wxTextCtrl* delay = Field(window, 0);
    ASSERT_TRUE(guitest::ClickOn(delay, [&] { return delay->HasFocus(); }));
    wxUIActionSimulator sim;
    sim.Char('a', wxMOD_CONTROL);
    sim.Text("42");
    EXPECT_TRUE(guitest::PumpUntil([&] { return delay->GetValue() == "42"; })) << delay->GetValue();
    // In the second turn the user logs in from the tray icon's menu meanwhile.
    std::shared_ptr<testserver::TestConnection> link;
    if (!onTop) {
      wxCommandEvent connect;
      frame->OnConnect(connect);
      ASSERT_TRUE(link = AcceptLogIn(server));
      ASSERT_TRUE(guitest::PumpUntil([&] { return !login->IsShownOnScreen(); }));
    }

    ASSERT_TRUE(guitest::ClickOn(ButtonLabelled(window, "&Cancel"), [&] { return !window->IsShown(); }));
    EXPECT_TRUE(guitest::PumpUntil([&] { return (link || login->HasFocus()) && frame->IsActive(); }, 5000));
    login->SetInsertionPointEnd();
    guitest::KeyPresses presses;
    sim.Text("z");
    if (link) {
      EXPECT_TRUE(guitest::PumpUntil([&] { return presses.count == 1; }, 5000)) << "the key went nowhere";
      EXPECT_TRUE(presses.to && presses.to != frame && presses.to->IsShownOnScreen() &&
                  wxGetTopLevelParent(presses.to) == frame) << (presses.to ? presses.to->GetName() : "nowhere");
    } else {
      EXPECT_TRUE(guitest::PumpUntil([&] { return login->GetValue().EndsWith("z"); }, 5000)) << login->GetValue();
    }
    frame->Close(true);
    ASSERT_TRUE(guitest::PumpUntil(Gone));
  }
}

// The error box of a refused Save, as a user meets it: once it is on the display with the keyboard,
// dismissed by its key (Return). One that never gets the keyboard is given it after a while, so
// that the test fails instead of waiting for ever.
class ErrorBoxDismissed : public wxModalDialogHook, public wxTimer {
 public:
  ErrorBoxDismissed() {
    Register();
    Start(20);
  }
  bool dismissed = false;
  bool hadKeyboard = false;

 protected:
  int Enter(wxDialog* dialog) override {
    if (dynamic_cast<wxMessageDialog*>(dialog)) m_ticks = 0, m_open = true;
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {
    dismissed = m_open;
    m_open = false;
  }
  void Notify() override {
    if (!m_open || m_sent) return;
    const programtest::Screen::WindowId box = m_screen.WindowShown(getpid(), "Preferences");
    hadKeyboard = box && m_screen.HasKeyboard(box);
    if (!hadKeyboard && ++m_ticks < 500) return;
    if (!hadKeyboard) {
      ADD_FAILURE() << "the error box never had the keyboard";
      m_screen.Focus(box);
    }
    m_sent = true;
    m_screen.Press("Return");
  }

 private:
  programtest::Screen m_screen;
  int m_ticks = 0;
  bool m_open = false, m_sent = false;
};

// With a new user's settings, under xfwm4 and under openbox: the user types "abc" into the "no
// activity" field and clicks Save; the error box says why, and once the user has dismissed it by
// its key, the keys typed next land in that field, its window active.
TEST_F(PreferencesOnADesktop, AfterARefusedSaveTheKeysGoToTheRefusedField) {
  // The box shown on the display, for the user to dismiss there.
  boxes.Unregister();
  using programtest::DesktopProgram;
  for (const auto wm : {DesktopProgram::Manager::Xfwm4, DesktopProgram::Manager::Openbox}) {
    SCOPED_TRACE(wm == DesktopProgram::Manager::Xfwm4 ? "xfwm4" : "openbox");
    auto manager = DesktopProgram::WindowManager(wm);
    ASSERT_TRUE(manager->Up()) << manager->Errors();
    guitest::SpyMainFrame* frame = Open();
    frame->OnSwitchPreferences();
    auto* window = FindChild<PreferencesFrame>(frame, [](PreferencesFrame*) { return true; });
    wxTextCtrl* delay = Field(window, 0);
    ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::Managed(frame) && guitest::Managed(delay); }));
    ASSERT_TRUE(guitest::ClickOn(delay, [&] { return delay->HasFocus() && window->IsActive(); }));
    programtest::Keyboard keyboard;
    ASSERT_TRUE(keyboard.Press("a", "Control_L") && keyboard.Type("abc"));
    ASSERT_TRUE(guitest::PumpUntil([&] { return delay->GetValue() == "abc"; })) << delay->GetValue();

    ErrorBoxDismissed box;
    ASSERT_TRUE(guitest::ClickOn(ButtonLabelled(window, "&Save"), [&] { return box.dismissed; }));
    EXPECT_TRUE(box.hadKeyboard);
    EXPECT_TRUE(window->IsShown());
    EXPECT_TRUE(guitest::PumpUntil([&] { return window->IsActive(); }, 5000))
        << "not active" << (frame->IsActive() ? "; the main window is" : "");
    guitest::KeyPresses presses;
    ASSERT_TRUE(keyboard.Type("7"));
    EXPECT_TRUE(guitest::PumpUntil([&] { return presses.count == 1; }, 5000)) << "the key went nowhere";
    const wxWindow* top = presses.to ? wxGetTopLevelParent(presses.to) : nullptr;
    EXPECT_TRUE(presses.to == delay && delay->GetValue() == "7")
        << "the key went to " << (top == frame ? "the main window" : top == window ? "the preferences" : "none")
        << ", the field holds " << delay->GetValue();
    frame->Close(true);
    ASSERT_TRUE(guitest::PumpUntil(Gone));
  }
}

}  // namespace

namespace {

const char kSite[] = "http://www.ontop.example/";

// The whole program under a window manager, "Always on top" changed from the preferences window
// as a user changes it, by real clicks: the gear button, the box, Save.
class OnTopOnADesktop : public programtest::UnderWindowManager<sitestest::SitesSession> {
 protected:
  void SetUp() override {
    UnderWindowManager::SetUp();
    comments::SetBaseAddress(m_pages.Url("/"));
  }
  void TearDown() override {
    comments::SetBaseAddress("");
    UnderWindowManager::TearDown();
  }
  // The site open in the browser, with its comments and its panel, and its room entered from the
  // panel: the chat rooms.
  SitePanel* OpenTheSiteAndItsRoom() {
    EXPECT_TRUE(Until([&] { return LocalServer::Instance() && Sites() && Sites()->IsShownOnScreen(); }));
    Answer(Browse(kSite));
    EXPECT_TRUE(Until([&] { return Sites()->FindSitePanel(kSite) && CommentsFrame::Find(kSite); }));
    Frame()->SubscribeChatRoom(kSite);
    EXPECT_TRUE(Until([&] { return Rooms()->IsChatRoomOpened(kSite); }));
    return Sites()->FindSitePanel(kSite);
  }
  // A real click on the main window's tool-bar button with this tip, the window brought to the
  // front first where another one covers the button.
  bool ClickToolBar(const wxString& tip, const std::function<bool()>& done) {
    wxWindow* button = ToolBarButton(tip);
    return button && guitest::MovePointer(button, guitest::Middle(button)) && guitest::ClickOn(button, done);
  }
  // `shownAt`: where the preferences stood on the screen.
  void Choose(bool onTop, wxRect* shownAt = nullptr) {
    auto* preferences = Satellite<PreferencesFrame>();
    ASSERT_TRUE(ClickToolBar("Show preferences", [&] { return guitest::Managed(preferences); }))
        << "the preferences shown " << preferences->IsShown() << ", in the state " << guitest::ManagedState(preferences)
        << "; the main window active " << Frame()->IsActive();
    if (shownAt) *shownAt = preferences->GetScreenRect();
    wxCheckBox* box = FindChildren<wxCheckBox>(preferences).at(4);
    ASSERT_TRUE(guitest::ClickOn(box, [&] { return box->GetValue() == onTop; }));
    ASSERT_TRUE(guitest::ClickOn(ButtonLabelled(preferences, "&Save"), [&] { return !preferences->IsShown(); }));
    ASSERT_EQ(onTop, Config::GetInstance()->GetAlwaysTopStatus());
  }
  // The window manager shows the window in the layer of the choice: within 5 s, and the time the
  // program waited for a processor meanwhile.
  ::testing::AssertionResult InLayer(wxTopLevelWindow* window, bool onTop) {
    testsupport::Lateness lateness(getpid());
    const auto start = std::chrono::steady_clock::now();
    const auto inLayer = [&] { return guitest::Managed(window) && guitest::KeptAbove(window) == onTop; };
    for (bool in = inLayer(); !in; in = inLayer()) {
      if (std::chrono::steady_clock::now() - start >= std::chrono::seconds(5) + lateness.Waited()) {
        return ::testing::AssertionFailure()
               << (onTop ? "not kept on top" : "kept on top") << ", shown " << guitest::Managed(window) << " (state "
               << guitest::ManagedState(window) << ", shown for the tool kit " << window->IsShown() << ") after "
               << (std::chrono::steady_clock::now() - start) / std::chrono::milliseconds(1)
               << " ms, the program having waited " << lateness.Waited() / std::chrono::milliseconds(1)
               << " ms for a processor";
      }
      guitest::Pump(10);
      lateness.Note();
    }
    return ::testing::AssertionSuccess();
  }
  // Once the window is active, a key typed lands in one of its controls (in `field` when given).
  ::testing::AssertionResult TypedInto(wxTopLevelWindow* window, wxTextCtrl* field = nullptr) {
    if (!Until([&] { return window->IsActive(); }, 5000))
      return ::testing::AssertionFailure() << "not active" << (Frame()->IsActive() ? "; the main window is" : "");
    guitest::KeyPresses presses;
    const wxString before = field ? field->GetValue() : wxString();
    if (!m_keyboard.Type("k") || !Until([&] { return presses.count == 1; }, 5000))
      return ::testing::AssertionFailure() << "the key went nowhere";
    if (!window->IsActive() || !presses.to || presses.to == window || wxGetTopLevelParent(presses.to) != window ||
        (field && field->GetValue() != before + "k"))
      return ::testing::AssertionFailure() << "the key went elsewhere: to "
                                           << (presses.to ? presses.to->GetClassInfo()->GetClassName() : L"nothing")
                                           << (presses.to == window ? " (the window, no control of it)" : "");
    return ::testing::AssertionSuccess();
  }
  // Closed as the desktop closes a window: by the window manager's close request (a task bar's or
  // a pager's close), or by Alt+F4 once a task bar made it the active window.
  ::testing::AssertionResult ClosedByTheDesktop(wxTopLevelWindow* window, bool byKeys) {
    const unsigned long xid = guitest::TopLevelXWindow(window);
    if (!byKeys) {
      if (!m_screen.Close(xid)) return ::testing::AssertionFailure() << "no close request sent";
      return ::testing::AssertionSuccess();
    }
    if (!m_screen.Activate(xid) || !Until([&] { return window->IsActive(); }, 5000))
      return ::testing::AssertionFailure() << "never active";
    if (!m_keyboard.Press("F4", "Alt_L")) return ::testing::AssertionFailure() << "no keyboard";
    return ::testing::AssertionSuccess();
  }
  // The site and its room open, and bob on the site too: his avatar in the site's panel, for his tip.
  void MeetBob() {
    ASSERT_NO_FATAL_FAILURE(m_panel = OpenTheSiteAndItsRoom());
    standintest::TestUser& bob = LogIn("bob");
    bob.Link().SendOpenChatRoom(bob.Key(), kSite);
    ASSERT_TRUE(Until([&] { return m_panel->FindContact("bob"); }));
  }
  // Each kind of window the program opens, and how the choice reaches it: kept on top with the
  // others, or (`layer` false) in a layer of its own whatever the choice (the pop-up always above,
  // the site's tip with the main window). `keys`: it takes the keyboard, and Alt+F4 closes it (the
  // site's tip refuses it).
  struct Kind {
    const char* name;
    std::function<wxTopLevelWindow*()> show;
    bool layer = true;
    bool keys = true;
  };
  std::vector<Kind> Kinds() {
    const auto hover = [this]() -> wxTopLevelWindow* {
      wxWindow* avatar = m_panel->FindContact("bob");
      EXPECT_TRUE(guitest::MovePointer(avatar, guitest::Middle(avatar)));
      EXPECT_TRUE(Until([&] { return m_panel->GetContactToolTip() && m_panel->GetContactToolTip()->IsShown(); }));
      return m_panel->GetContactToolTip();
    };
    const auto siteTip = [this]() -> wxTopLevelWindow* {
      wxWindow* name = m_panel->GetSiteLabel()->GetInnerText();
      guitest::SendPointerTo(guitest::Middle(name));
      EXPECT_TRUE(Until([&] { return m_panel->GetSiteToolTip()->IsShown(); }));
      return m_panel->GetSiteToolTip();
    };
    const auto notice = []() -> wxTopLevelWindow* {
      NotifyFrame::AddNotification(NotifyAction(NOTIFY_ACTION_NONE), "Notifications", "bob", *wxBLACK, "", *wxBLACK)
          ->Popup();
      return NotifyFrame::GetInstance();
    };
    return {
        {"main window", [this] { Frame()->Show(true); return Frame(); }},
        {"chat rooms", [this] { Frame()->OnSwitchChatRooms(); return Rooms(); }},
        {"preferences", [this] { Frame()->OnSwitchPreferences(); return Satellite<PreferencesFrame>(); }},
        {"contacts manager", [this] { Frame()->OnSwitchContactsManager(); return Satellite<ContactsShortFrame>(); }},
        {"sites manager", [this] { Frame()->OnSwitchWebSitesManager(); return Satellite<WebSitesShortFrame>(); }},
        {"about box", [this] { wxCommandEvent about; Frame()->OnAbout(about); return Satellite<AboutFrame>(); }},
        {"file transfers", [this] { Frame()->OnSwitchFiles(); return Satellite<FilesFrame>(); }},
        {"profile", [] {
           ContactInfoFrame::OpenContactInfoFor("bob");
           return ContactInfoFrame::GetContactInfoFor("bob");
         }},
        {"comments", [] { CommentsFrame::OpenCommentsFor(kSite); return CommentsFrame::Find(kSite); }},
        {"site settings", [this] {
           wxCommandEvent settings(wxEVT_MENU, ID_SITE_PROFILE);
           m_panel->GetEventHandler()->ProcessEvent(settings);
           return FindChild<WebSiteInfoFrame>(m_panel, [](WebSiteInfoFrame*) { return true; });
         }},
        {"smiley grid", [this]() -> wxTopLevelWindow* {
           WriteMessagePanel* input = Rooms()->GetChatRoom(kSite)->GetWriteMessagePanel();
           if (!input->GetSmileyGrid() || !input->GetSmileyGrid()->IsShown()) {
             wxCommandEvent tool(wxEVT_TOOL, WriteMessagePanel::ID_SMILEYS);
             input->GetEventHandler()->ProcessEvent(tool);
           }
           // The pointer over it: the grid goes by itself once the pointer has left it.
           guitest::SendPointerTo(guitest::Middle(input->GetSmileyGrid()));
           return input->GetSmileyGrid();
         }, false, false},
        {"contact tip", hover},
        {"site tip", siteTip, false, false},
        {"notification pop-up", notice, false},
    };
  }
  // Put away as a user puts it away: the main window hidden, every other kind by the desktop's
  // close, then the pointer off the site's name and off the avatar. A person's profile goes once
  // put away; the others stay, hidden.
  bool Hide(wxTopLevelWindow* window, bool byKeys = false) {
    wxWeakRef<wxTopLevelWindow> held(window);
    if (window == Frame()) window->Show(false);
    else EXPECT_TRUE(ClosedByTheDesktop(window, byKeys));
    const bool hidden = Until([&] { return !held || (!held->IsShown() && guitest::ManagedState(held) == 0); });
    // Off the name and the avatar, and the program told so (over the main window, when shown),
    // before the pointer comes back.
    const wxPoint away = Frame()->ClientToScreen(wxPoint(5, 5));
    if (Frame()->IsShown()) EXPECT_TRUE(guitest::MovePointer(Frame(), away));
    else guitest::SendPointerTo(away);
    return hidden;
  }
  ::testing::AssertionResult Shown(wxTopLevelWindow* window, bool layer, bool onTop) {
    return layer ? InLayer(window, onTop) : ::testing::AssertionResult(Until([&] { return guitest::Managed(window); }));
  }
  // Each kind closed by the desktop (by Alt+F4 where it takes the keyboard and `byKeys`, by its
  // close request otherwise) and shown again, the program alive; the next kind then.
  void CloseWalk(bool onTop, bool byKeys) {
    for (const Kind& kind : Kinds()) {
      SCOPED_TRACE(kind.name);
      wxTopLevelWindow* window = kind.show();
      EXPECT_TRUE(Shown(window, kind.layer, onTop)) << "shown";
      ASSERT_TRUE(Hide(window, byKeys && kind.keys)) << "still on screen";
      EXPECT_TRUE(Shown(kind.show(), kind.layer, onTop)) << "shown again";
    }
  }
  guitest::HttpTestServer m_pages;
  programtest::Keyboard m_keyboard;
  programtest::Screen m_screen;
  SitePanel* m_panel = nullptr;
};

// Turned on and then off while the program runs, the choice reaches every kind of window the
// program opens: at once where it is on screen, when it shows where it is not, and again each
// time it is closed by the desktop (its close request, Alt+F4) and shown again, the program alive.
// The keyboard goes back to the main window after a Save made with the chat rooms and a profile
// open, and after a Cancel of the preferences opened by its gear button; it stays in the main window
// activated by its caption or a task bar with the preferences beside it; it goes back to the main
// window when the chat rooms opened from its tool bar close; a window closed while one shown after
// it is still on screen hands it back to none.
TEST_F(OnTopOnADesktop, TheChoiceReachesEveryWindowAndTheKeyboardGoesBack) {
  ASSERT_NO_FATAL_FAILURE(MeetBob());
  const std::vector<Kind> kinds = Kinds();
  const auto profile = [] { return ContactInfoFrame::GetContactInfoFor("bob"); };
  // Where the windows stand when the choice is saved: as the program put them, with a profile open;
  // and with the chat rooms (a room open in them) under the place where the preferences dock,
  // without a profile and with one.
  const struct {
    const char* name;
    bool overRooms;
    bool withProfile;
  } layouts[] = {
      {"the chat rooms apart, a profile open", false, true},
      {"the preferences over the chat rooms", true, false},
      {"the preferences over the chat rooms, a profile open", true, true},
  };
  for (const bool onTop : {true, false}) {
    SCOPED_TRACE(onTop ? "turned on" : "turned off");
    // Turned on with every kind made and hidden but the main window, the chat rooms and the
    // profile; turned off with each on screen as the turn before left it, but the small ones
    // beside the main window, which the preferences window hides.
    if (onTop) {
      for (const auto& kind : kinds) {
        wxTopLevelWindow* window = kind.show();
        ASSERT_TRUE(window && Until([&] { return guitest::Managed(window); })) << kind.name;
        if (window != Frame() && window != Rooms() && window != profile()) {
          ASSERT_TRUE(Hide(window)) << kind.name;
        }
      }
    }
    // In each layout the user types in a room, then goes to the main window's gear button and
    // saves the choice, the other way each time and as the turn wants it at the end. Saved: the
    // keyboard back in the main window, not in the chat rooms or the profile.
    const wxRect roomsWere = Rooms()->GetRect();
    const wxPoint frameWas = Frame()->GetPosition();
    for (size_t i = 0; i < std::size(layouts); ++i) {
      const auto& layout = layouts[i];
      SCOPED_TRACE(layout.name);
      if (!layout.withProfile && profile()) {
        ASSERT_TRUE(Hide(profile()));
      }
      if (layout.withProfile) ContactInfoFrame::OpenContactInfoFor("bob");
      ASSERT_TRUE(Until([&] { return !layout.withProfile || (profile() && guitest::Managed(profile())); }));
      const wxRect rooms = layout.overRooms ? wxRect(50, 50, 600, 440) : roomsWere;
      const wxPoint frame = layout.overRooms ? wxPoint(800, 150) : frameWas;
      Rooms()->SetSize(rooms);
      Frame()->Move(frame);
      ASSERT_TRUE(Until([&] { return Rooms()->GetRect() == rooms && Frame()->GetPosition() == frame; }))
          << "the chat rooms at " << Rooms()->GetPosition().x << "," << Rooms()->GetPosition().y;
      MyTextCtrl* roomInput = Rooms()->GetChatRoom(kSite)->GetWriteMessagePanel()->GetTextCtrl();
      ASSERT_TRUE(guitest::ClickOn(roomInput, [&] { return roomInput->HasFocus() && Rooms()->IsActive(); }));
      wxRect preferencesAt;
      ASSERT_NO_FATAL_FAILURE(Choose((i % 2 == 0) == onTop, &preferencesAt));
      const bool overRooms = Rooms()->GetScreenRect().Contains(preferencesAt.GetTopLeft() + wxPoint(8, 8));
      EXPECT_TRUE(overRooms || !layout.overRooms) << "the preferences not over the chat rooms";
      EXPECT_TRUE(TypedInto(Frame())) << "after Save";
    }
    Rooms()->SetSize(roomsWere);
    Frame()->Move(frameWas);
    ASSERT_TRUE(Until([&] { return Rooms()->GetRect() == roomsWere && Frame()->GetPosition() == frameWas; }))
        << "the main window at " << Frame()->GetPosition().x << "," << Frame()->GetPosition().y;
    // The gear button again, and Cancel: the keyboard is back in the main window.
    auto* preferences = Satellite<PreferencesFrame>();
    ASSERT_TRUE(ClickToolBar("Show preferences", [&] { return preferences->IsActive(); }));
    EXPECT_TRUE(InLayer(preferences, onTop));
    ASSERT_TRUE(guitest::ClickOn(ButtonLabelled(preferences, "&Cancel"), [&] { return !preferences->IsShown(); }));
    EXPECT_TRUE(TypedInto(Frame()));

    // The preferences beside the main window, the keyboard in them: the main window activated by
    // a click on its caption (in the first turn), then by a task bar (in the second), takes the
    // keys typed next, though the preferences come to the front with it.
    ASSERT_TRUE(ClickToolBar("Show preferences", [&] { return guitest::Managed(preferences); }));
    wxTextCtrl* delay = Field(preferences, 0);
    const wxString delayBefore = delay->GetValue();
    for (const bool byCaption : {onTop}) {
      ASSERT_TRUE(guitest::ClickOn(delay, [&] { return delay->HasFocus() && preferences->IsActive(); }));
      if (byCaption) {
        const wxPoint caption = guitest::CaptionPoint(Frame());
        guitest::SendPointerTo(caption);
        ASSERT_TRUE(Until([&] { return wxGetMousePosition() == caption; }));
        wxUIActionSimulator().MouseClick();
      } else {
        ASSERT_TRUE(m_screen.Activate(guitest::TopLevelXWindow(Frame())));
      }
      EXPECT_TRUE(Until([&] { return Frame()->IsActive() && guitest::StackedAbove(preferences, Frame()); }, 5000))
          << "the preferences not brought forward with the main window";
      EXPECT_TRUE(TypedInto(Frame())) << (byCaption ? "by its caption" : "by a task bar");
    }
    EXPECT_EQ(delayBefore, delay->GetValue());
    ASSERT_TRUE(guitest::ClickOn(ButtonLabelled(preferences, "&Cancel"), [&] { return !preferences->IsShown(); }));

    // Each kind closed by the desktop, by its close request in the first turn and by Alt+F4 in
    // the second, and shown again; the next kind then.
    ASSERT_NO_FATAL_FAILURE(CloseWalk(onTop, !onTop));
  }

  // Every window but the main one put away, the chat rooms by their close box.
  std::vector<wxTopLevelWindow*> left;
  for (wxWindow* window : wxTopLevelWindows)
    if (window != Frame() && window != Rooms() && window->IsShown()) left.push_back(static_cast<wxTopLevelWindow*>(window));
  for (wxTopLevelWindow* window : left) {
    ASSERT_TRUE(Hide(window));
  }
  ASSERT_TRUE(m_screen.Close(guitest::TopLevelXWindow(Rooms())));
  ASSERT_TRUE(Until([&] { return guitest::ManagedState(Rooms()) == 0; }));
  MyTextCtrl* input = Rooms()->GetChatRoom(kSite)->GetWriteMessagePanel()->GetTextCtrl();
  // From the main window's tool bar; the user types in the room and closes the window.
  ASSERT_TRUE(ClickToolBar("Show chatrooms", [&] { return guitest::Managed(Rooms()); }));
  ASSERT_TRUE(guitest::ClickOn(input, [&] { return input->HasFocus(); }));
  ASSERT_TRUE(TypedInto(Rooms(), input));
  ASSERT_TRUE(m_screen.Close(guitest::TopLevelXWindow(Rooms())));
  EXPECT_TRUE(TypedInto(Frame()));

  // The preferences opened from the gear button, the chat rooms since (the preferences cover their
  // button): the user goes back to the preferences and cancels them, and the keyboard stays with
  // the chat rooms.
  auto* preferences = Satellite<PreferencesFrame>();
  ASSERT_TRUE(ClickToolBar("Show preferences", [&] { return guitest::Managed(preferences); }));
  Frame()->OnSwitchChatRooms();
  ASSERT_TRUE(Until([&] { return guitest::Managed(Rooms()); }));
  ASSERT_TRUE(guitest::ClickOn(input, [&] { return input->HasFocus() && Rooms()->IsActive(); }));
  wxTextCtrl* delay = Field(preferences, 0);
  ASSERT_TRUE(guitest::ClickOn(delay, [&] { return delay->HasFocus() && preferences->IsActive(); }));
  ASSERT_TRUE(guitest::ClickOn(ButtonLabelled(preferences, "&Cancel"), [&] { return !preferences->IsShown(); }));
  EXPECT_TRUE(TypedInto(Rooms(), input));
  EXPECT_TRUE(guitest::StackedAbove(Rooms(), Frame())) << "the main window was brought over the chat rooms";
}

// Under metacity, which offers a window no close (nor its key) unless the window says it can be
// closed: every kind of window is closed by Alt+F4 and by its close request, with the choice off
// and on, and shown again, the program alive.
class OnTopUnderMetacity : public OnTopOnADesktop {
 protected:
  OnTopUnderMetacity() { m_manager = programtest::DesktopProgram::Manager::Metacity; }
};

TEST_F(OnTopUnderMetacity, EveryWindowClosesByTheDesktopsKey) {
  ASSERT_NO_FATAL_FAILURE(MeetBob());
  for (const bool onTop : {false, true}) {
    SCOPED_TRACE(onTop ? "kept on top" : "not on top");
    if (onTop) {
      ASSERT_NO_FATAL_FAILURE(Choose(true));
    }
    for (const bool byKeys : {true, false}) {
      SCOPED_TRACE(byKeys ? "by Alt+F4" : "by the close request");
      ASSERT_NO_FATAL_FAILURE(CloseWalk(onTop, byKeys));
    }
  }
}

}  // namespace
