#include "gui/keyboardBack.h"

#include "gui/activation.h"
#include "model/log.h"

KeyboardBack::~KeyboardBack() {
  Cancel();
  if (m_following) wxEvtHandler::RemoveFilter(this);
}

void KeyboardBack::Follow(wxTopLevelWindow* main) {
  m_followed = main;
  if (!m_following) wxEvtHandler::AddFilter(this);
  m_following = true;
}

int KeyboardBack::FilterEvent(wxEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN) {
    ++m_presses;
  } else if (type == wxEVT_KEY_DOWN) {
    // A modifier alone is no act: Alt goes to the program before the window manager takes Alt+F4.
    const int code = static_cast<wxKeyEvent&>(event).GetKeyCode();
    if (code != WXK_SHIFT && code != WXK_CONTROL && code != WXK_ALT && code != WXK_RAW_CONTROL &&
        code != WXK_WINDOWS_LEFT && code != WXK_WINDOWS_RIGHT)
      ++m_presses;
  } else if (type == wxEVT_ACTIVATE) {
    if (auto* window = dynamic_cast<wxTopLevelWindow*>(event.GetEventObject()))
      Activated(window, static_cast<wxActivateEvent&>(event).GetActive());
  }
  return Event_Skip;
}

void KeyboardBack::Activated(wxTopLevelWindow* window, bool active) {
  if (!active) {
    if (wxWindow* control = activation::WithKeyboardIn(window)) m_left = control;
    return;
  }
  // Made active by the desktop, or by a press inside it that the program hears next. The same
  // window made active again with none of the program's others between (the window manager took
  // the keyboard for its own keys, Alt+F4, or the user went to another program and came back)
  // keeps what it had.
  if (window != m_lastActive.get()) {
    m_beforeMain = window == m_followed.get() ? m_left.get() : nullptr;
    m_pressesWhenMainActive = m_presses;
  }
  m_lastActive = window;
  GiveWindowItsOwn(window);
  if (!m_top) return;
  if (window == m_main.get()) {
    if (!m_mainAwaited) return;
    m_mainAwaited = false;
    PresentWhenReady();
    return;
  }
  Drop("the window manager made another window active");
}

void KeyboardBack::Heard(void* self, unsigned long window) {
  auto* back = static_cast<KeyboardBack*>(self);
  // The main window's own activation is heard from the tool kit, once it has the keyboard.
  if (back->m_top && window && !activation::IsWindowOf(back->m_main.get(), window))
    back->Drop("another window made active");
}

void KeyboardBack::PressedAnywhere(void* self) {
  // The window manager did not give the main window the keyboard as it brought it back: the user
  // does something else meanwhile, or comes to it later (a click on its caption, a task bar) and
  // types there.
  auto* back = static_cast<KeyboardBack*>(self);
  if (back->m_mainAwaited) back->Drop("the user acted before the main window was made active");
}

void KeyboardBack::Note(wxTopLevelWindow* main) {
  activation::HearUserTimes(main);
  // The desktop made the main window the last of the program's windows active (a press on its
  // frame, a task bar) and the user has pressed nothing in it since: the close began with that
  // press, and the keys go back where the user was before it. The window manager may have taken
  // the keyboard from it since for its own keys (Alt+F4).
  wxWindow* before = m_beforeMain.get();
  wxWindow* beforeTop = before ? wxGetTopLevelParent(before) : nullptr;
  const bool byDesktop = beforeTop && beforeTop != main && beforeTop->IsShown() && !before->IsBeingDeleted() &&
                         m_presses == m_pressesWhenMainActive;
  m_noted = byDesktop ? before : activation::WithKeyboard();
  // None of its windows has the keyboard now: the control of the last one that had it.
  if (!m_noted) m_noted = m_left;
}

void KeyboardBack::NoteWindows() {
  std::vector<std::pair<wxWeakRef<wxWindow>, wxWeakRef<wxWindow>>> own;
  for (wxWindow* window : wxTopLevelWindows) {
    if (!window->IsShown()) continue;
    wxWindow* control = activation::WithKeyboardIn(window);
    // Not made active since it was last shown again: the control it was to have is still its own.
    for (const auto& pending : m_own)
      if (pending.first.get() == window && pending.second) control = pending.second.get();
    if (control) own.emplace_back(window, control);
  }
  m_own.swap(own);
}

void KeyboardBack::GiveWhenActive(wxWindow* window, wxWindow* control) {
  for (auto& own : m_own) {
    if (own.first.get() != window) continue;
    own.second = control;
    return;
  }
  m_own.emplace_back(window, control);
}

void KeyboardBack::Hold() {
  Cancel();
  for (wxWindow* window : wxTopLevelWindows) {
    // A tip or a notice never takes it already, and keeps it so.
    auto* top = static_cast<wxTopLevelWindow*>(window);
    if (top->IsShown() || !activation::TakesKeyboardOnMap(top)) continue;
    activation::TakesKeyboardOnMap(top, false);
    m_held.emplace_back(window);
  }
}

void KeyboardBack::Release() {
  for (const wxWeakRef<wxWindow>& window : m_held)
    if (window) activation::TakesKeyboardOnMap(static_cast<wxTopLevelWindow*>(window.get()), true);
  m_held.clear();
}

void KeyboardBack::GiveWindowItsOwn(wxTopLevelWindow* window) {
  for (auto own = m_own.begin(); own != m_own.end(); ++own) {
    if (own->first.get() != window) continue;
    // Given within the window once it is active: a control of an inactive window given the
    // keyboard would have the tool kit ask for its window to be made active.
    wxWindow* control = own->second.get();
    m_own.erase(own);
    if (control && !control->IsBeingDeleted() && wxGetTopLevelParent(control) == window &&
        activation::WithKeyboardIn(window) != control)
      activation::FocusAsLeft(control);
    return;
  }
}

void KeyboardBack::Give(wxTopLevelWindow* main) {
  // Each window shown again has been told already, when the tool kit showed it.
  Release();
  wxWindow* control = m_noted.get();
  m_noted = nullptr;
  // A control of a window that is not back (a tip, a window closed meanwhile): the main window.
  wxWindow* top = control ? wxGetTopLevelParent(control) : nullptr;
  if (!top || !top->IsShown() || control->IsBeingDeleted()) control = top = main;
  m_main = main;
  m_time = activation::UserTime();
  // No act of the user's in hand: the window manager brought the main window back (a task bar,
  // un-iconising), and gives it the keyboard itself.
  const bool byWindowManager = activation::TimeInHand() == 0;
  TRACE_INFO("keyboard back to %s at %lu%s", static_cast<wxTopLevelWindow*>(top)->GetTitle().utf8_str().data(),
             m_time, byWindowManager ? ", by the window manager" : "");
  // Given within its window once that is active: given now, the tool kit would ask the window
  // manager for the window at once, before it is even on the display, as of no act of the user's.
  if (control != top) {
    if (static_cast<wxTopLevelWindow*>(top)->IsActive()) activation::FocusAsLeft(control);
    else GiveWhenActive(top, control);
  }
  // Brought back by the window manager, the main window has the keyboard from it, unless it gave
  // the keyboard to no window at all (metacity, un-iconising it for a pager).
  if (top == main && byWindowManager && !activation::KeyboardInNoWindow()) return;
  // The user went to another program since the bring-back, before the program heard of it.
  unsigned long activeWindow = 0;
  if (activation::IsLater(activation::LastActivation(&activeWindow), m_time) && activeWindow &&
      !activation::IsWindowOf(main, activeWindow)) {
    TRACE_INFO("keyboard left where the user put it");
    return;
  }
  m_top = top;
  activation::HearActivations(&KeyboardBack::Heard, this);
  if (!activation::OnDisplay(static_cast<wxTopLevelWindow*>(top)))
    m_waiting = activation::OnceMapped(static_cast<wxTopLevelWindow*>(top), &KeyboardBack::Mapped, this);
  // Another window is presented once the window manager has given the main window the keyboard:
  // asked before, it would be undone.
  m_mainAwaited = byWindowManager && top != main && !main->IsActive();
  // Its activation belongs to the bring-back only until the user presses something, anywhere.
  if (m_mainAwaited) m_hearingPresses = activation::HearPressesAnywhere(&KeyboardBack::PressedAnywhere, this);
  PresentWhenReady();
}

void KeyboardBack::Mapped(void* self) {
  auto* back = static_cast<KeyboardBack*>(self);
  // Once only: a later showing of the window is the user's own.
  activation::Forget(static_cast<wxTopLevelWindow*>(back->m_top.get()), back->m_waiting);
  back->m_waiting = 0;
  // The window manager showed the main window again and gave the keyboard to no window (metacity,
  // un-iconising it for a pager): nothing more comes from it, and the window is presented now.
  if (back->m_mainAwaited && activation::KeyboardInNoWindow()) {
    TRACE_INFO("keyboard given to no window by the window manager");
    back->m_mainAwaited = false;
  }
  back->PresentWhenReady();
}

void KeyboardBack::PresentWhenReady() {
  if (!m_waiting && !m_mainAwaited) Present();
}

void KeyboardBack::Drop(const char* why) {
  TRACE_INFO("keyboard not given back: %s", why);
  Cancel();
}

void KeyboardBack::Present() {
  auto* top = static_cast<wxTopLevelWindow*>(m_top.get());
  Cancel();
  if (!top || top->IsBeingDeleted() || !top->IsShown()) return;
  // The user acted meanwhile in one of the program's windows, went to another of them through the
  // desktop, or went to another program at this very moment (the display has given it the
  // keyboard, and the program has not heard so yet): the keyboard is where the user put it.
  wxTopLevelWindow* active = activation::Active();
  if (active == top) return;
  if (activation::UserActedSince(m_time) || (active && active != m_main.get()) || activation::KeyboardElsewhere()) {
    TRACE_INFO("keyboard left where the user put it");
    return;
  }
  // As of the user's bring-back, or of the window manager's act for it that followed (the main
  // window shown again, given the keyboard): never later, so that the window manager refuses it
  // once the user went to another program meanwhile, before the program could hear so.
  activation::Present(top, activation::Later(m_time, activation::WindowManagerTime()));
}

void KeyboardBack::Cancel() {
  if (m_waiting && m_top) activation::Forget(static_cast<wxTopLevelWindow*>(m_top.get()), m_waiting);
  m_waiting = 0;
  m_top = nullptr;
  if (m_hearingPresses) activation::HearPressesAnywhere(nullptr, nullptr);
  m_hearingPresses = false;
  m_mainAwaited = false;
  activation::HearActivations(nullptr, nullptr);
  Release();
}
