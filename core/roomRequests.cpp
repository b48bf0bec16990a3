#include "core/roomRequests.h"

#include <algorithm>
#include <utility>

RoomRequests::State RoomRequests::StateOf(const std::string& room) const {
  auto record = m_records.find(room);
  return record == m_records.end() ? State::kNone : record->second.state;
}

bool RoomRequests::IsLeft(const std::string& room) const {
  State state = StateOf(room);
  return state == State::kLeftWhileAsked || state == State::kAskedOnEndedLink || state == State::kAnswerDropped;
}

std::vector<std::string> RoomRequests::RoomsIn() const {
  std::vector<std::pair<uint64_t, std::string>> in;
  for (const auto& record : m_records)
    if (record.second.state == State::kIn) in.emplace_back(record.second.entered, record.first);
  std::sort(in.begin(), in.end());
  std::vector<std::string> rooms;
  rooms.reserve(in.size());
  for (auto& room : in) rooms.push_back(std::move(room.second));
  return rooms;
}

void RoomRequests::Ask(const std::string& room, bool focus) {
  Record& record = m_records[room];
  // In the room already (the other person left it, and the user asks for him): its answer is
  // taken as the room's, which the user is in.
  if (record.state == State::kIn) return;
  record.focus = focus || (record.state == State::kAsked && record.focus);
  record.state = State::kAsked;
}

void RoomRequests::WantFocus(const std::string& room) {
  auto record = m_records.find(room);
  if (record != m_records.end() && record->second.state == State::kAsked) record->second.focus = true;
}

bool RoomRequests::TakeFocus(const std::string& room) {
  auto record = m_records.find(room);
  if (record == m_records.end() || record->second.state != State::kAsked) return false;
  return std::exchange(record->second.focus, false);
}

RoomRequests::Answer RoomRequests::Answered(const std::string& room) {
  auto record = m_records.find(room);
  if (record == m_records.end()) return Answer::kUnasked;
  switch (record->second.state) {
    case State::kAsked:
      return Answer::kAsked;
    case State::kIn:
      return Answer::kIn;
    default:
      record->second.state = State::kAnswerDropped;
      record->second.focus = false;
      return Answer::kDropped;
  }
}

void RoomRequests::Enter(const std::string& room) {
  Record& record = m_records[room];
  if (record.state == State::kIn) return;
  record.state = State::kIn;
  record.focus = false;
  record.entered = ++m_entries;
}

void RoomRequests::Leave(const std::string& room) {
  auto record = m_records.find(room);
  if (record == m_records.end()) return;
  if (record->second.state == State::kIn) {
    m_records.erase(record);
  } else if (record->second.state == State::kAsked) {
    record->second.state = State::kLeftWhileAsked;
    record->second.focus = false;
  }
}

void RoomRequests::Forget(const std::string& room) {
  m_records.erase(room);
}

void RoomRequests::Spoken(const std::string& room) {
  if (IsLeft(room)) m_records.erase(room);
}

void RoomRequests::LinkEnded() {
  for (auto record = m_records.begin(); record != m_records.end();) {
    State state = record->second.state;
    if (state == State::kAsked || state == State::kLeftWhileAsked) {
      record->second.state = State::kAskedOnEndedLink;
      record->second.focus = false;
      ++record;
    } else {
      record = m_records.erase(record);
    }
  }
}

void RoomRequests::NewLinkAnswered() {
  for (auto record = m_records.begin(); record != m_records.end();) {
    if (record->second.state == State::kAskedOnEndedLink) record = m_records.erase(record);
    else ++record;
  }
}
