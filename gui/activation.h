// Handing the keyboard to a window as the desktop's own programs do: the window manager is told
// once, with the time of the user's own act, and decides; it refuses a time older than what the
// user did since in another program, and the keyboard stays there.
#ifndef PARLAVOX_GUI_ACTIVATION_H
#define PARLAVOX_GUI_ACTIVATION_H

class wxTopLevelWindow;
class wxWindow;

namespace activation {

// Whether the display has `window` mapped and viewable: a window manager has shown it (asked of
// the display itself: the tool kit counts a window shown as soon as it asks for it).
bool OnDisplay(wxTopLevelWindow* window);
// The program's top-level window that the window manager made the active one; null when none is.
wxTopLevelWindow* Active();

// From now on, the program hears the times of what the window manager does for the user: the main
// window `main` iconised or shown again, one of the program's windows given the keyboard.
void HearUserTimes(wxTopLevelWindow* main);
// The time of the event being handled when it has one (a click, a key), else 0.
unsigned long TimeInHand();
// The time of the user's act being handled (the event in hand: the tray's click), or else of the
// latest the program knows of (a key or a button pressed in its windows, the window manager's
// latest act for the user); 0 when none is known.
unsigned long UserTime();
// The time of the window manager's latest act for the user on the program's windows (the main
// window shown again, a window given the keyboard); 0 when none.
unsigned long WindowManagerTime();
// From now on (null: no longer), `pressed(data)` is called at each key or button pressed anywhere
// on the display (in any program, on a window manager's frame, a task bar), as soon as the program
// hears of it; false when the display cannot tell.
bool HearPressesAnywhere(void (*pressed)(void* data), void* data);
// Whether a key or a button was pressed in one of the program's windows after `time`.
bool UserActedSince(unsigned long time);
// Whether `a` is later than `b` on the display's clock.
bool IsLater(unsigned long a, unsigned long b);
// From now on (null: no longer), `heard(data, window)` is called each time the window manager
// makes a window the active one, the program's or another program's (the display's X window; 0
// when it makes none active), as soon as the program hears of it, before the tool kit tells.
void HearActivations(void (*heard)(void* data, unsigned long window), void* data);
// The time the window manager last made a window active, of any program, and that window (0 when
// none) in `window`; 0 when none was heard of since the program began to hear them.
unsigned long LastActivation(unsigned long* window);
// Whether the display gives the keyboard now to a window of another program: asked of the display
// itself, not as the program last heard.
bool KeyboardElsewhere();
// Whether the display gives the keyboard now to no program's window at all (none, the root, the
// window manager's own).
bool KeyboardInNoWindow();
// Whether `window` is the display's X window of the program's top-level `top`.
bool IsWindowOf(wxTopLevelWindow* top, unsigned long window);
// The later of two times of the display (its clock wraps round).
unsigned long Later(unsigned long a, unsigned long b);

// Whether `window` takes the keyboard when it is next mapped; the window manager decides.
bool TakesKeyboardOnMap(wxTopLevelWindow* window);
void TakesKeyboardOnMap(wxTopLevelWindow* window, bool takes);
// Calls `mapped(data)` once the display has mapped `window`; the number to forget it by.
unsigned long OnceMapped(wxTopLevelWindow* window, void (*mapped)(void*), void* data);
void Forget(wxTopLevelWindow* window, unsigned long waiting);
// The display's time now, asked of it through `window`.
unsigned long Now(wxTopLevelWindow* window);
// Asks for `window` to be the active window, in front, as the user asked at `time`.
void Present(wxTopLevelWindow* window, unsigned long time);
// The control that has the keyboard: the one the tool kit gives the keys to within the window the
// program last knew the keyboard in. A click on a window's own background (a margin, beside the
// controls) asks the keyboard for the window itself, which the tool kit counts as had at once; the
// keys go on to the control that had them, and that control is the one returned. Null when no
// window of the program has had the keyboard.
wxWindow* WithKeyboard();
// The control that has the keyboard within `top`, or would have it were `top` active; null when
// none has.
wxWindow* WithKeyboardIn(wxWindow* top);
// Gives `control` the keyboard within its window, the caret and the selection of a text field
// where they were: the tool kit selects a whole field that it gives the keyboard, and the next
// key typed would replace its text.
void FocusAsLeft(wxWindow* control);

}  // namespace activation

#endif
