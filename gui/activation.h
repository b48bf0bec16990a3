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

// From now on, the program hears what the window manager does for the user on the main window
// `main`: iconised or shown again, made active.
void HearUserTimes(wxTopLevelWindow* main);
// The time of the event being handled when it has one (a click, a key), else 0.
unsigned long TimeInHand();
// When the window manager showed the main window again (un-iconised, mapped) and made it active
// since it was last hidden, as the display stamps each; 0 while it has not.
unsigned long ShownAgainAt();
unsigned long MadeActiveAt();
// From now on (null: no longer), `pressed(data)` is called at each key pressed anywhere on the
// display and each button pressed elsewhere than on the program's own windows (in another
// program, on a window manager's frame, a task bar), as soon as the program hears of it; false
// when the display cannot tell. The tool kit tells of a press on the program's windows (its tray
// icon too).
bool HearPressesAnywhere(void (*pressed)(void* data), void* data);
// Whether the display has made such a press (while presses anywhere are heard), or the root has
// told of a window made active, that the program has yet to hear of: asked of the display itself.
bool ActPending();
// From now on (null: no longer), `heard(data, window)` is called each time the window manager
// makes a window the active one, the program's or another program's (the display's X window; 0
// when it makes none active), and each time it shows the main window again (the main window's),
// as soon as the program hears of it, before the tool kit tells.
void HearActivations(void (*heard)(void* data, unsigned long window), void* data);
// The top-level window the display gives the keyboard to now, asked of the display itself, not as
// the program last heard: one of the program's or one the window manager manages for another
// program (its X window); 0 for no program's window at all (none, the root, the window manager's
// own).
unsigned long WithKeyboardOnDisplay();
// Whether `window` is the display's X window of the program's top-level `top`.
bool IsWindowOf(wxTopLevelWindow* top, unsigned long window);

// Whether `window` takes the keyboard when it is next mapped; the window manager decides.
bool TakesKeyboardOnMap(wxTopLevelWindow* window);
void TakesKeyboardOnMap(wxTopLevelWindow* window, bool takes);
// Calls `mapped(data)` once the display has mapped `window`; the number to forget it by.
unsigned long OnceMapped(wxTopLevelWindow* window, void (*mapped)(void*), void* data);
void Forget(wxTopLevelWindow* window, unsigned long waiting);
// The display's time now, asked of it through `window`.
unsigned long Now(wxTopLevelWindow* window);
// Asks for `window` to be the active window, in front, as the user asked at `time`; the window
// manager has the request at once.
void Present(wxTopLevelWindow* window, unsigned long time);
// While held (true, until false), the display serves the program alone: the window manager acts
// on no click meanwhile, so what the program reads of the display stays true until what it asks
// of it has gone out.
void HoldDisplay(bool held);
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
