// The keyboard back where the user left it when the program is brought back after a reduce, told
// to the window manager once, as the desktop's own programs do.
//
// The control noted is the one the user typed in before the close began. A close begins with a
// press on the main window's frame (its close box), and some window managers make the main window
// active at that press, before the close request reaches the program: where the main window was
// made active by the desktop and the user pressed nothing in it since, the control is the one
// that had the keyboard before it. The window manager's own moves of the keyboard while the
// program's windows go are none of the user's.
//
// Each window hidden with the program keeps the control that had the keyboard within it: the
// control has it again at that window's next activation, unless the user pressed something in
// the window first. No control is given the keyboard before its window is active: the tool kit
// would ask the window manager for the window at once.
//
// A bring-back is one record. Its time is that of its own events: the tray's click, the window
// manager's showing again and activation of the main window, as the display stamps them, never an
// earlier one such as the reduce's. Its window (the noted control's) is awaited on the display;
// then, with no press made meanwhile, the display is asked who has the keyboard: in the main
// window (once the root has told of its activation), in no window, or still where it was as the
// bring-back began, the window is presented once, as of the bring-back's time, and the window
// manager weighs that time against any later act of the user's; moved elsewhere, the window
// manager's activation of the main window is awaited. Once the window manager has made the main
// window active, the keyboard found anywhere else is where the user took it: nothing is asked.
// The display serves the program alone while it decides. The bring-back ends at the first
// activation heard of another window, the first press anywhere, or a moment after its window is
// on the display; clicks on the tray icon meanwhile are part of it.
#ifndef PARLAVOX_GUI_KEYBOARDBACK_H
#define PARLAVOX_GUI_KEYBOARDBACK_H

#include <wx/eventfilter.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <utility>
#include <vector>

class KeyboardBack : private wxEventFilter {
 public:
  KeyboardBack();
  ~KeyboardBack() override;
  KeyboardBack(const KeyboardBack&) = delete;
  KeyboardBack& operator=(const KeyboardBack&) = delete;

  // From now on, follows which of the program's windows the keyboard leaves for `main`.
  void Follow(wxTopLevelWindow* main);
  // A close of `main` begins: the control the user typed in gets the keyboard back after a reduce.
  void Note(wxTopLevelWindow* main);
  // The program goes to the tray: each window shown keeps the control with the keyboard in it.
  void NoteWindows();
  // The program's hidden windows, about to be shown again, do not take the keyboard on being
  // mapped.
  void Hold();
  // The windows are shown again: the bring-back begins, for the noted control's window or `main`.
  void Give(wxTopLevelWindow* main);
  // The user's click in hand (on the tray icon) while a bring-back is under way: part of it, and
  // nothing more is done for it; false when none is under way.
  bool Join();
  // Reduced again, or going: nothing more is asked.
  void Cancel();

 private:
  // The bring-back's window awaited on the display; the window manager's activation of the main
  // window awaited; presented, or left where the window manager put it.
  enum class Phase { kNone, kToMap, kAwaited, kDone };
  struct BringBack {
    Phase phase = Phase::kNone;
    // The user's click that began it (the tray's); 0 when the window manager brought it back.
    unsigned long click = 0;
    // The window the display gave the keyboard to as it began.
    unsigned long before = 0;
    wxWeakRef<wxTopLevelWindow> main;
    wxWeakRef<wxTopLevelWindow> top;
    // The map awaited (the signal's number); whether presses anywhere are heard.
    unsigned long waiting = 0;
    bool hearingPresses = false;
    // An activation heard on the root and not yet weighed: weighed before the bound ends it.
    bool unweighed = false;
  };

  int FilterEvent(wxEvent& event) override;
  void Pressed(wxWindow* in);
  void Activated(wxTopLevelWindow* window, bool active);
  static void Heard(void* self, unsigned long window);
  static void PressedAnywhere(void* self);
  static void Mapped(void* self);
  void Step();
  // The decision at the present, with the display held.
  void Decide(wxTopLevelWindow* top, wxTopLevelWindow* main, unsigned long time);
  void End(const char* why);
  void GiveWindowItsOwn(wxTopLevelWindow* window);
  void GiveWhenActive(wxWindow* window, wxWindow* control);
  void Release();

  bool m_following = false;
  wxWeakRef<wxTopLevelWindow> m_followed;
  // Keys and buttons pressed in the program's windows. The control with the keyboard in the last
  // of the program's windows that lost it; the one the keyboard had when the desktop made the main
  // window active, and the presses then.
  unsigned long m_presses = 0;
  wxWeakRef<wxWindow> m_left;
  wxWeakRef<wxWindow> m_beforeMain;
  unsigned long m_pressesWhenMainActive = 0;
  // The last of the program's windows made active.
  wxWeakRef<wxTopLevelWindow> m_lastActive;
  // From the reduce to the bring-back: the window manager moves the keyboard as the windows go.
  bool m_reduced = false;

  wxWeakRef<wxWindow> m_noted;
  // Each window hidden with the program, and the control with the keyboard within it, until the
  // window is next made active or pressed in.
  std::vector<std::pair<wxWeakRef<wxWindow>, wxWeakRef<wxWindow>>> m_own;
  std::vector<wxWeakRef<wxWindow>> m_held;

  BringBack m_back;
  // The bring-back's bound once its window is on the display; the window manager's acts weighed
  // once the events already come from the display are handled.
  wxEvtHandler m_later;
  wxTimer m_bound;
};

#endif
