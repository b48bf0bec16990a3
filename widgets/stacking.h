// Bringing a window to the front without giving it the keyboard. The tool kit's own raise asks the
// window manager to make the window the active one, which takes the keyboard from the window the
// user is typing in; some window managers take a plain raise of the display for that request too.
#ifndef PARLAVOX_WIDGETS_STACKING_H
#define PARLAVOX_WIDGETS_STACKING_H

class wxTopLevelWindow;

namespace stacking {

// Brings the shown `window` above the others, as a raise of the display does, for a window that
// takes no keyboard. Nothing happens to a window that is not on the display.
void RaiseWithoutActivating(wxTopLevelWindow* window);
// Puts the shown `window` right above `below` (the window just activated, in front), as a task
// bar restacks windows: the keyboard stays where it is, whatever the window manager.
void RaiseAbove(wxTopLevelWindow* window, wxTopLevelWindow* below);

}  // namespace stacking

#endif
