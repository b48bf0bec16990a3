// Tells a callback of every move of the pointer over any of the program's windows, of its coming
// onto one, leaving one, and of a turn of the wheel there, while switched on. The sites panel
// switches it on while one of its tips shows: the pointer leaving a site's name for its tip, or
// going away, passes over windows other than the names and avatars it watches, and leaves them;
// those moves must still hide the tip, without a timer asking where the pointer is all along.
// Given other kinds of pointer event (the presses of its buttons), it tells of those instead.
#ifndef PARLAVOX_GUI_SITES_POINTERMOVES_H
#define PARLAVOX_GUI_SITES_POINTERMOVES_H

#include <wx/event.h>
#include <wx/eventfilter.h>

#include <functional>
#include <vector>

class PointerMoves : public wxEventFilter {
 public:
  // The moves, comings, leavings and wheel turns.
  static std::vector<wxEventType> Moves();
  // A press of any of the pointer's buttons.
  static std::vector<wxEventType> Presses();
  explicit PointerMoves(std::function<void()> moved, std::vector<wxEventType> kinds = Moves());
  ~PointerMoves() override;
  PointerMoves(const PointerMoves&) = delete;
  PointerMoves& operator=(const PointerMoves&) = delete;

  // Switched off, it is none of the program's event filters: the other events cost nothing.
  void Watch(bool on);
  bool IsWatching() const { return m_watching; }

  int FilterEvent(wxEvent& event) override;

 private:
  std::function<void()> m_moved;
  std::vector<wxEventType> m_kinds;
  bool m_watching = false;
};

#endif
