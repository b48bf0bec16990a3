// Handing the keyboard to a window as the desktop's own programs do when the user brings them
// back: the window manager is asked to make it the active window with the display's time of now.
// The time of the input that started it all is older than the windows mapped since, and a window
// manager that prevents focus stealing would leave the keyboard to the last of them.
#ifndef PARLAVOX_GUI_ACTIVATION_H
#define PARLAVOX_GUI_ACTIVATION_H

class wxTopLevelWindow;
class wxWindow;

namespace activation {

// Whether the display has `window` mapped and viewable: a window manager has shown it (asked of
// the display itself: the tool kit counts a window shown as soon as it asks for it).
bool OnDisplay(wxTopLevelWindow* window);
// Whether a window manager has done with showing `window`: on the display, or kept iconised.
bool Settled(wxTopLevelWindow* window);
// The program's top-level window that the window manager made the active one; null when none is.
wxTopLevelWindow* Active();
// Asks for `window` to be the active window, in front, from now on.
void Activate(wxTopLevelWindow* window);
// Gives `control` the keyboard within its window, the caret and the selection of a text field
// where they were: the tool kit selects a whole field that it gives the keyboard, and the next
// key typed would replace its text.
void FocusAsLeft(wxWindow* control);

}  // namespace activation

#endif
