#include "gui/keyboardBack.h"

#include "gui/activation.h"
#include "model/log.h"

KeyboardBack::~KeyboardBack() { Cancel(); }

void KeyboardBack::Note(wxTopLevelWindow* main) {
  activation::HearUserTimes(main);
  m_noted = activation::WithKeyboard();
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

void KeyboardBack::Give(wxTopLevelWindow* main) {
  // Each window shown again has been told already, when the tool kit showed it.
  Release();
  wxWindow* control = m_noted.get();
  m_noted = nullptr;
  // A control of a window that is not back (a tip, a window closed meanwhile): the main window.
  wxWindow* top = control ? wxGetTopLevelParent(control) : nullptr;
  if (!top || !top->IsShown() || control->IsBeingDeleted()) control = top = main;
  m_main = main;
  m_top = top;
  m_time = activation::UserTime();
  // No act of the user's in hand: the window manager brought the main window back (a task bar,
  // un-iconising), and gives it the keyboard itself.
  const bool byWindowManager = activation::TimeInHand() == 0;
  TRACE_INFO("keyboard back to %s at %lu%s", static_cast<wxTopLevelWindow*>(top)->GetTitle().utf8_str().data(),
             m_time, byWindowManager ? ", by the window manager" : "");
  if (control != top) activation::FocusAsLeft(control);
  if (top == main && byWindowManager) return;
  if (!activation::OnDisplay(static_cast<wxTopLevelWindow*>(top)))
    m_waiting = activation::OnceMapped(static_cast<wxTopLevelWindow*>(top), &KeyboardBack::Mapped, this);
  // Another window is presented once the window manager has given the main window the keyboard:
  // asked before, it would be undone.
  if (byWindowManager && !main->IsActive()) {
    main->Bind(wxEVT_ACTIVATE, &KeyboardBack::OnMainActive, this);
    m_mainAwaited = true;
  }
  PresentWhenReady();
}

void KeyboardBack::Mapped(void* self) {
  auto* back = static_cast<KeyboardBack*>(self);
  // Once only: a later showing of the window is the user's own.
  activation::Forget(static_cast<wxTopLevelWindow*>(back->m_top.get()), back->m_waiting);
  back->m_waiting = 0;
  back->PresentWhenReady();
}

void KeyboardBack::OnMainActive(wxActivateEvent& event) {
  event.Skip();
  if (!event.GetActive()) return;
  StopAwaitingMain();
  PresentWhenReady();
}

void KeyboardBack::StopAwaitingMain() {
  if (m_mainAwaited && m_main) m_main->Unbind(wxEVT_ACTIVATE, &KeyboardBack::OnMainActive, this);
  m_mainAwaited = false;
}

void KeyboardBack::PresentWhenReady() {
  if (!m_waiting && !m_mainAwaited) Present();
}

void KeyboardBack::Present() {
  auto* top = static_cast<wxTopLevelWindow*>(m_top.get());
  m_top = nullptr;
  if (!top || top->IsBeingDeleted() || !top->IsShown()) return;
  // The user acted meanwhile in one of the program's windows, or went to another of them through
  // the desktop: the keyboard is where the user put it.
  wxTopLevelWindow* active = activation::Active();
  if (active == top) return;
  if (activation::UserActedSince(m_time) || (active && active != m_main.get())) {
    TRACE_INFO("keyboard left where the user put it");
    return;
  }
  // The main window has the keyboard the user's bring-back gave it: it goes on within the program,
  // as of the moment the program heard so. Otherwise, as of the user's bring-back, or of the
  // window manager's act for it that followed.
  const unsigned long time = active ? activation::Now(top) : activation::Later(m_time, activation::WindowManagerTime());
  activation::Present(top, time);
}

void KeyboardBack::Cancel() {
  if (m_waiting && m_top) activation::Forget(static_cast<wxTopLevelWindow*>(m_top.get()), m_waiting);
  m_waiting = 0;
  m_top = nullptr;
  StopAwaitingMain();
  Release();
}
