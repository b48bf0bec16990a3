#include "gui/keyboardBack.h"

#include <algorithm>
#include <cstdint>

#include "gui/activation.h"
#include "model/log.h"

namespace {

// How long a bring-back lasts at most once its window is on the display, and before that: the
// window manager has made the main window active well within it.
const int kBoundMs = 1000;
const int kMapBoundMs = 5000;

// The later of two times of the display, whose clock wraps round; 0 is none.
unsigned long Later(unsigned long a, unsigned long b) {
  if (a == 0 || b == 0) return a + b;
  return int32_t(uint32_t(a) - uint32_t(b)) > 0 ? a : b;
}

}  // namespace

KeyboardBack::KeyboardBack() {
  m_bound.SetOwner(&m_later);
  m_later.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    // Heard in time, but the program was too busy drawing its windows to weigh it yet.
    if (m_back.unweighed) Step();
    End("the bring-back is over");
  });
}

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
    Pressed(dynamic_cast<wxWindow*>(event.GetEventObject()));
  } else if (type == wxEVT_KEY_DOWN) {
    // A modifier alone is no act: Alt goes to the program before the window manager takes Alt+F4.
    const int code = static_cast<wxKeyEvent&>(event).GetKeyCode();
    if (code != WXK_SHIFT && code != WXK_CONTROL && code != WXK_ALT && code != WXK_RAW_CONTROL &&
        code != WXK_WINDOWS_LEFT && code != WXK_WINDOWS_RIGHT)
      Pressed(dynamic_cast<wxWindow*>(event.GetEventObject()));
  } else if (type == wxEVT_ACTIVATE) {
    if (auto* window = dynamic_cast<wxTopLevelWindow*>(event.GetEventObject()))
      Activated(window, static_cast<wxActivateEvent&>(event).GetActive());
  }
  return Event_Skip;
}

void KeyboardBack::Pressed(wxWindow* in) {
  ++m_presses;
  // The user's own act in a window: the control it kept is forgotten.
  wxWindow* top = in ? wxGetTopLevelParent(in) : nullptr;
  m_own.erase(std::remove_if(m_own.begin(), m_own.end(), [&](const auto& own) { return own.first.get() == top; }),
              m_own.end());
  if (m_back.phase != Phase::kNone) End("the user pressed in the program");
}

void KeyboardBack::Activated(wxTopLevelWindow* window, bool active) {
  // The window manager moves the keyboard as the program's windows go: none of it is the user's.
  if (m_reduced) return;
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
  if (m_back.phase == Phase::kNone) return;
  if (window == m_back.main.get() || window == m_back.top.get()) Step();
  else End("another of the program's windows made active");
}

void KeyboardBack::Heard(void* self, unsigned long window) {
  auto* back = static_cast<KeyboardBack*>(self);
  if (back->m_back.phase == Phase::kNone) return;
  if (window && !activation::IsWindowOf(back->m_back.main.get(), window) &&
      !activation::IsWindowOf(back->m_back.top.get(), window)) {
    back->End("another window made active");
    return;
  }
  // Heard as the display's events come in: weighed once the tool kit has them too.
  back->m_back.unweighed = true;
  back->m_later.CallAfter([back] { back->Step(); });
}

void KeyboardBack::PressedAnywhere(void* self) {
  auto* back = static_cast<KeyboardBack*>(self);
  if (back->m_back.phase != Phase::kNone) back->End("the user pressed");
}

bool KeyboardBack::Join() {
  if (m_back.phase == Phase::kNone) return false;
  TRACE_INFO("click part of the bring-back");
  return true;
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
  m_reduced = true;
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
  m_reduced = false;
  wxWindow* control = m_noted.get();
  m_noted = nullptr;
  // A control of a window that is not back (a tip, a window closed meanwhile): the main window.
  wxWindow* top = control ? wxGetTopLevelParent(control) : nullptr;
  if (!top || !top->IsShown() || control->IsBeingDeleted()) control = top = main;
  // Given within its window once that is active: given now, the tool kit would ask the window
  // manager for the window at once, before it is even on the display, as of no act of the user's.
  if (control != top) {
    if (static_cast<wxTopLevelWindow*>(top)->IsActive()) activation::FocusAsLeft(control);
    else GiveWhenActive(top, control);
  }
  m_back.main = main;
  m_back.top = static_cast<wxTopLevelWindow*>(top);
  // The user's click (the tray's); else the window manager brought the main window back.
  m_back.click = activation::TimeInHand();
  TRACE_INFO("keyboard back to %s, clicked at %lu", m_back.top->GetTitle().utf8_str().data(), m_back.click);
  m_back.before = activation::WithKeyboardOnDisplay();
  m_back.phase = Phase::kToMap;
  activation::HearActivations(&KeyboardBack::Heard, this);
  m_back.hearingPresses = activation::HearPressesAnywhere(&KeyboardBack::PressedAnywhere, this);
  if (!activation::OnDisplay(m_back.top.get()))
    m_back.waiting = activation::OnceMapped(m_back.top.get(), &KeyboardBack::Mapped, this);
  m_bound.StartOnce(kMapBoundMs);
  Step();
}

void KeyboardBack::Mapped(void* self) { static_cast<KeyboardBack*>(self)->Step(); }

void KeyboardBack::Step() {
  wxTopLevelWindow* top = m_back.top.get();
  wxTopLevelWindow* main = m_back.main.get();
  if (m_back.phase == Phase::kNone || m_back.phase == Phase::kDone) return;
  m_back.unweighed = false;
  if (!top || !main || top->IsBeingDeleted() || !top->IsShown()) {
    End("its window went");
    return;
  }
  if (m_back.phase == Phase::kToMap) {
    if (!activation::OnDisplay(top)) return;
    // Once only: a later showing of the window is the user's own.
    activation::Forget(top, m_back.waiting);
    m_back.waiting = 0;
    m_back.phase = Phase::kAwaited;
    m_bound.StartOnce(kBoundMs);
  }
  // The bring-back's own time: the latest of the user's click and the window manager's acts for it
  // (the main window shown again, made active).
  const unsigned long time = Later(m_back.click, Later(activation::ShownAgainAt(), activation::MadeActiveAt()));
  if (!time) return;
  // What the display says stays true until the program has acted on it: no click of the user's
  // comes between.
  activation::HoldDisplay(true);
  Decide(top, main, time);
  activation::HoldDisplay(false);
}

void KeyboardBack::Decide(wxTopLevelWindow* top, wxTopLevelWindow* main, unsigned long time) {
  // A press the display has made, or a window the root told made active, and the program has yet
  // to hear of: heard first.
  if (activation::ActPending()) return;
  // The display's own answer: the keyboard in the window already, or elsewhere while the window
  // manager has yet to make the main window active, and the root's word of it with its time.
  const unsigned long holder = activation::WithKeyboardOnDisplay();
  if (activation::IsWindowOf(top, holder)) {
    m_back.phase = Phase::kDone;
    return;
  }
  const bool inMain = activation::IsWindowOf(main, holder);
  if (activation::MadeActiveAt()) {
    // The window manager made the main window active for the bring-back: the keyboard anywhere
    // else since is where the user took it, whatever the time asked with would let the program.
    if (!inMain) {
      End("the user took the keyboard elsewhere");
      return;
    }
  } else if (inMain || (holder && holder != m_back.before)) {
    // In the main window, with the root's word of it and its time awaited; moved elsewhere than
    // where it was as the bring-back began, the window manager's activation awaited.
    return;
  }
  // Where it was as the bring-back began (the window manager's own move as the program's windows
  // went, or an earlier act of the user's), in no window, or in the main window made active for
  // it: as of the bring-back, which the window manager refuses where the user has acted since.
  TRACE_INFO("keyboard back: %s presented at %lu", top->GetTitle().utf8_str().data(), time);
  activation::Present(top, time);
  m_back.phase = Phase::kDone;
}

void KeyboardBack::End(const char* why) {
  TRACE_INFO("keyboard back ends: %s", why);
  Cancel();
}

void KeyboardBack::Cancel() {
  if (m_back.waiting && m_back.top) activation::Forget(m_back.top.get(), m_back.waiting);
  if (m_back.hearingPresses) activation::HearPressesAnywhere(nullptr, nullptr);
  activation::HearActivations(nullptr, nullptr);
  m_bound.Stop();
  m_back = BringBack();
  Release();
}
