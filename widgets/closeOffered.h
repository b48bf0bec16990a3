// A window without the desktop's frame still closes the desktop's way. The tool kit tells the
// window manager that such a window can only be moved; window managers that hold to that (metacity)
// then offer no close for it: Alt+F4 and a window menu's Close do nothing, while the window's own
// close control works.
#ifndef PARLAVOX_WIDGETS_CLOSEOFFERED_H
#define PARLAVOX_WIDGETS_CLOSEOFFERED_H

class wxTopLevelWindow;

namespace closeOffered {

// From now on, `window` tells the window manager it can be moved and closed (and nothing else);
// its close request then reaches its close handler as a click on its own close control does.
void Offer(wxTopLevelWindow* window);

}  // namespace closeOffered

#endif
