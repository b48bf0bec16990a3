/*
 * Keeps a list of pointer event kinds and, while switched on as one of the program's event
 * filters, calls the callback for each event of those kinds, letting every event go on as usual.
 */
#include "gui/sites/pointerMoves.h"

#include <algorithm>
#include <utility>

std::vector<wxEventType> PointerMoves::Moves() {
  return {wxEVT_MOTION, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL};
}

std::vector<wxEventType> PointerMoves::Presses() {
  return {wxEVT_LEFT_DOWN, wxEVT_MIDDLE_DOWN, wxEVT_RIGHT_DOWN, wxEVT_AUX1_DOWN, wxEVT_AUX2_DOWN};
}

PointerMoves::PointerMoves(std::function<void()> moved, std::vector<wxEventType> kinds)
    : m_moved(std::move(moved)), m_kinds(std::move(kinds)) {}

PointerMoves::~PointerMoves() { Watch(false); }

void PointerMoves::Watch(bool on) {
  // Without this check, a second switch-on would add the filter twice.
  if (on == m_watching) return;
  m_watching = on;
  if (on) wxEvtHandler::AddFilter(this);
  else wxEvtHandler::RemoveFilter(this);
}

int PointerMoves::FilterEvent(wxEvent& event) {
  if (std::find(m_kinds.begin(), m_kinds.end(), event.GetEventType()) != m_kinds.end()) m_moved();
  // Event_Skip lets the event be processed normally.
  return Event_Skip;
}
