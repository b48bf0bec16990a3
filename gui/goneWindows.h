// The X server's word that a window of the program is gone is no reason to end the program. The
// tray host holds the window of the program's tray icon inside its own, and takes it with it when
// it ends: the tool kit may then still ask the server to hide or draw that window before it has
// heard that it went, and by default it ends the whole program on the error that comes back.
#ifndef PARLAVOX_GUI_GONEWINDOWS_H
#define PARLAVOX_GUI_GONEWINDOWS_H

namespace gonewindows {

// From now on, an error about a window or drawable that no longer exists is traced and passed
// over; every other error goes to the tool kit as before, as do those that the tool kit itself
// waits for around a request of its own. Once is enough; where the program does not run on X11,
// nothing is done.
void Tolerate();

}  // namespace gonewindows

#endif
