#include "tests/program/desktopProgram.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>

#include <unistd.h>

#include <chrono>
#include <future>

namespace programtest {

namespace {

// The window the root's _NET_SUPPORTING_WM_CHECK names, when that window names itself too (a
// window manager that ended leaves the property standing on the root but takes its window).
bool WindowManagerMarked(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  auto named = [&](Window on, Window* out) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool ok = XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                       &after, &data) == Success &&
                    type == XA_WINDOW && format == 32 && count == 1;
    if (ok) *out = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return ok;
  };
  Window child = 0, self = 0;
  return named(DefaultRootWindow(display), &child) && named(child, &self) && self == child;
}

bool TraySelectionOwned(Display* display) {
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
  return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
}

// X errors of a window that goes while it is looked at are expected here.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::unique_ptr<DesktopProgram> DesktopProgram::WindowManager(Manager manager) {
  std::vector<std::string> argv = {"dbus-run-session", "--", "xfwm4", "--compositor=off", "--replace"};
  if (manager == Manager::Metacity)
    argv = {"dbus-run-session", "--", "metacity", "--no-composite", "--sm-disable", "--replace"};
  // Openbox with the settings it comes with: its own placement of the windows it maps.
  if (manager == Manager::Openbox) argv = {"dbus-run-session", "--", "openbox", "--sm-disable", "--replace"};
  if (manager != Manager::OpenboxFollowingMouse)
    return std::unique_ptr<DesktopProgram>(new DesktopProgram(Kind::WindowManager, argv));
  // The keyboard follows the pointer into a window after a delay; a click in a window only raises
  // it, and goes on to it.
  argv = {"dbus-run-session", "--", "openbox", "--sm-disable", "--replace", "--config-file", "rc.xml"};
  return std::unique_ptr<DesktopProgram>(new DesktopProgram(
      Kind::WindowManager, argv,
      "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><focus><followMouse>yes</followMouse>"
      "<focusDelay>400</focusDelay></focus><mouse><context name=\"Client\"><mousebind button=\"Left\" "
      "action=\"Press\"><action name=\"Raise\"/></mousebind></context></mouse></openbox_config>\n"));
}

std::unique_ptr<DesktopProgram> DesktopProgram::TrayHost() {
  return std::unique_ptr<DesktopProgram>(new DesktopProgram(
      Kind::TrayHost, {"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "32"}));
}

DesktopProgram::DesktopProgram(Kind kind, const std::vector<std::string>& argv, const std::string& settings)
    : m_kind(kind) {
  if (!settings.empty()) testsupport::WriteFile(m_dir.file("rc.xml"), settings);
  // xfwm4 reads its settings through a settings daemon on the session bus, metacity through dconf
  // on it: the window manager runs under a session bus of its own, which starts the daemon, with a
  // home of its own for what the daemon keeps. Everything they start stays in the child's group, ended with it.
  const Environment environment = {{"HOME", m_dir.path()}, {"XDG_CONFIG_HOME", m_dir.file("config")},
                                   {"XDG_CACHE_HOME", m_dir.file("cache")}, {"XDG_DATA_HOME", m_dir.file("data")},
                                   {"DBUS_SESSION_BUS_ADDRESS", ""}, {"SESSION_MANAGER", ""}};
  m_child.reset(new ChildProgram(argv, environment, m_dir.path()));
  m_up = m_child->Pid() > 0 &&
         testsupport::WaitFor([this] { return Holds(); }, std::chrono::seconds(30));
}

DesktopProgram::~DesktopProgram() { End(); }

void DesktopProgram::End() {
  if (!m_child) return;
  kill(-m_child->Pid(), SIGTERM);
  if (m_child->WaitExit(std::chrono::seconds(5)) < 0) {
    kill(-m_child->Pid(), SIGKILL);
    m_child->WaitExit(std::chrono::seconds(5));
  }
  testsupport::WaitFor([this] { return !Holds(); }, std::chrono::seconds(10));
  m_child.reset();
}

void DesktopProgram::Pause(bool paused) {
  if (!m_child) return;
  if (!paused) {
    kill(-m_child->Pid(), SIGCONT);
    return;
  }
  // Stopped while it has the display to itself (a window manager framing a window), it would keep
  // it so: it goes on a moment and is stopped again, until the display serves another program.
  Display* probe = XOpenDisplay(nullptr);
  for (;;) {
    kill(-m_child->Pid(), SIGSTOP);
    usleep(1000);
    auto served = std::async(std::launch::async, [probe] { XSync(probe, False); });
    if (served.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready) break;
    kill(-m_child->Pid(), SIGCONT);
    served.wait();
  }
  XCloseDisplay(probe);
}

bool DesktopProgram::Holds() const {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XErrorHandler previous = XSetErrorHandler(IgnoreErrors);
  const bool holds = m_kind == Kind::WindowManager ? WindowManagerMarked(display) : TraySelectionOwned(display);
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return holds;
}

}  // namespace programtest
