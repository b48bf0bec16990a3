#include "gui/goneWindows.h"

#include <wx/utils.h>

#include "model/log.h"

// Last: Xlib's macros would clash with the tool kit's names.
#include <X11/Xlib.h>
#include <X11/extensions/render.h>

namespace gonewindows {

namespace {

XErrorHandler g_toolkit = nullptr;
// The error the drawing extension gives for a picture that went with its window; 0 without it.
int g_badPicture = 0;

// The tool kit puts its own handler in place of this one for as long as it waits for the errors
// of a request of its own (an error trap), so whatever comes here is no error it asked about.
int OnError(Display* display, XErrorEvent* error) {
  const int code = error->error_code;
  if (code == BadWindow || code == BadDrawable || (g_badPicture && code == g_badPicture)) {
    TRACE_ERROR("X error %d on a window gone (request %d, id 0x%lx): passed over", code,
                int(error->request_code), static_cast<unsigned long>(error->resourceid));
    return 0;
  }
  return g_toolkit ? g_toolkit(display, error) : 0;
}

}  // namespace

void Tolerate() {
  auto* display = static_cast<Display*>(wxGetDisplayInfo().dpy);
  if (g_toolkit || !display || wxGetDisplayInfo().type != wxDisplayX11) return;
  int request = 0, event = 0, error = 0;
  if (XQueryExtension(display, "RENDER", &request, &event, &error)) g_badPicture = error + BadPicture;
  g_toolkit = XSetErrorHandler(&OnError);
}

}  // namespace gonewindows
