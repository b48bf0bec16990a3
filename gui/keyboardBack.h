// The keyboard back where the user left it when the program is brought back after a reduce, told
// to the window manager once, as the desktop's own programs do.
//
// The control noted is the one the user typed in before the close began. A close begins with a
// press on the main window's frame (its close box), and some window managers make the main window
// active at that press, before the close request reaches the program: where the main window was
// made active by the desktop and the user pressed nothing in it since, the control is the one
// that had the keyboard before it. Each window hidden with the program keeps the control that had
// the keyboard within it, and has it again when shown, as if it had never been hidden.
//
// The windows shown again do not take the keyboard on being mapped; the window of the noted control
// (the main window when it is not back) is presented once it is on the display, with the time of
// the user's own bring-back (the tray's click, or the window manager's act for it), and the control
// has the keyboard within it. Where the window manager brought the main window back itself (a task
// bar, un-iconising), it gives that window the keyboard, and another window is presented once it
// has, from within the program; where it gave the keyboard to no window at all, the window is
// presented once it is on the display. No control is given the keyboard before its window is
// active: the tool kit would ask for the window at once. The hand-over is part of the bring-back:
// the first window made active after it (of the program or of another program) ends it, given the
// keyboard or not, and a user who acted or went to another window meanwhile keeps the keyboard
// there. Where the window manager leaves the keyboard elsewhere, the user's next press, anywhere,
// ends it: a later visit to the main window (its caption, a task bar) is the user's own. Nothing is
// asked again and nothing is taken back.
#ifndef PARLAVOX_GUI_KEYBOARDBACK_H
#define PARLAVOX_GUI_KEYBOARDBACK_H

#include <wx/eventfilter.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <utility>
#include <vector>

class KeyboardBack : private wxEventFilter {
 public:
  KeyboardBack() = default;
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
  // The windows are shown again: the noted control's window, or `main`, is presented once, with
  // the time of the user's act in hand (the tray's click) or of the window manager's bring-back.
  void Give(wxTopLevelWindow* main);
  // Reduced again, or going: nothing more is asked.
  void Cancel();

 private:
  int FilterEvent(wxEvent& event) override;
  void Activated(wxTopLevelWindow* window, bool active);
  static void Heard(void* self, unsigned long window);
  static void PressedAnywhere(void* self);
  static void Mapped(void* self);
  void GiveWindowItsOwn(wxTopLevelWindow* window);
  void GiveWhenActive(wxWindow* window, wxWindow* control);
  void Drop(const char* why);
  void PresentWhenReady();
  void Present();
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

  wxWeakRef<wxWindow> m_noted;
  // Each window hidden with the program, and the control with the keyboard within it, until the
  // window is next made active.
  std::vector<std::pair<wxWeakRef<wxWindow>, wxWeakRef<wxWindow>>> m_own;
  wxWeakRef<wxTopLevelWindow> m_main;
  wxWeakRef<wxWindow> m_top;
  std::vector<wxWeakRef<wxWindow>> m_held;
  unsigned long m_time = 0;
  // The presented window's map awaited (the signal's number), the main window's activation awaited.
  unsigned long m_waiting = 0;
  bool m_mainAwaited = false;
  // The presses anywhere on the display heard while the main window's activation is awaited.
  bool m_hearingPresses = false;
};

#endif
