// The keyboard back where the user left it when the program is brought back after a reduce, told
// to the window manager once, as the desktop's own programs do. The control with the keyboard is
// noted as the close begins, before any question takes it. The windows shown again do not take
// the keyboard on being mapped; the window of the noted control (the main window when it is not
// back) is presented once it is on the display, with the time of the user's own bring-back (the
// tray's click), and the control has the keyboard within it. Where the window manager brought the
// main window back itself (a task bar, un-iconising), it gives that window the keyboard, and
// another window is presented once it has, from within the program. The window manager then
// decides: nothing is asked again and nothing is taken back, and a user who acted or went to
// another window meanwhile keeps the keyboard there.
#ifndef PARLAVOX_GUI_KEYBOARDBACK_H
#define PARLAVOX_GUI_KEYBOARDBACK_H

#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <vector>

class KeyboardBack {
 public:
  KeyboardBack() = default;
  ~KeyboardBack();
  KeyboardBack(const KeyboardBack&) = delete;
  KeyboardBack& operator=(const KeyboardBack&) = delete;

  // A close of `main` begins: the control that has the keyboard now gets it back after a reduce.
  void Note(wxTopLevelWindow* main);
  // The program's hidden windows, about to be shown again, do not take the keyboard on being
  // mapped.
  void Hold();
  // The windows are shown again: the noted control's window, or `main`, is presented once, with
  // the time of the user's act in hand (the tray's click) or of the window manager's bring-back.
  void Give(wxTopLevelWindow* main);
  // Reduced again, or going: nothing more is asked.
  void Cancel();

 private:
  static void Mapped(void* self);
  void OnMainActive(wxActivateEvent& event);
  void StopAwaitingMain();
  void PresentWhenReady();
  void Present();
  void Release();

  wxWeakRef<wxWindow> m_noted;
  wxWeakRef<wxTopLevelWindow> m_main;
  wxWeakRef<wxWindow> m_top;
  std::vector<wxWeakRef<wxWindow>> m_held;
  unsigned long m_time = 0;
  // The presented window's map awaited (the signal's number), the main window's activation awaited.
  unsigned long m_waiting = 0;
  bool m_mainAwaited = false;
};

#endif
