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
  ++record.asked;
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
  auto found = m_records.find(room);
  if (found == m_records.end()) return Answer::kUnasked;
  Record& record = found->second;
  // The ended link's answers come first.
  bool ofThisLink = false;
  if (record.held > 0) {
    --record.held;
  } else if (record.asked > 0) {
    --record.asked;
    ofThisLink = true;
  } else if (record.state == State::kIn) {
    return Answer::kIn;
  } else {
    // No request of the user's awaits it: the server, or the other person, opens the room. What
    // came with an answer dropped before is over.
    m_records.erase(found);
    return Answer::kUnasked;
  }
  Answer answer = Answer::kDropped;
  if (record.state == State::kAsked) {
    answer = Answer::kAsked;
  } else if (record.state == State::kIn) {
    answer = Answer::kIn;
  } else {
    if (!Awaited(record)) record.state = State::kAnswerDropped;
    record.focus = false;
  }
  if (ofThisLink) NewLinkAnswered();
  return answer;
}

void RoomRequests::Enter(const std::string& room) {
  Record& record = m_records[room];
  if (record.state == State::kIn) return;
  record.state = State::kIn;
  record.focus = false;
  record.entered = ++m_entries;
}

void RoomRequests::Leave(const std::string& room) {
  auto found = m_records.find(room);
  if (found == m_records.end()) return;
  Record& record = found->second;
  if (record.state == State::kIn && !Awaited(record)) {
    m_records.erase(found);
  } else if (record.state == State::kIn || record.state == State::kAsked) {
    record.state = State::kLeftWhileAsked;
    record.focus = false;
  }
}

void RoomRequests::Forget(const std::string& room) {
  m_records.erase(room);
}

void RoomRequests::Spoken(const std::string& room) {
  auto found = m_records.find(room);
  if (found != m_records.end() && IsLeft(room) && !Awaited(found->second)) m_records.erase(found);
}

void RoomRequests::LinkEnded() {
  for (auto found = m_records.begin(); found != m_records.end();) {
    Record& record = found->second;
    // What earlier links left is still held unless this link had answers of its own, which came
    // after it: a link that ends before the server delivered anything forgets nothing.
    const bool waiting = record.state == State::kAsked || record.state == State::kLeftWhileAsked ||
                         record.state == State::kAskedOnEndedLink;
    record.state = State::kAskedOnEndedLink;
    record.focus = false;
    record.held += record.asked;
    record.asked = 0;
    if (waiting && Awaited(record)) ++found;
    else found = m_records.erase(found);
  }
}

void RoomRequests::NewLinkAnswered() {
  for (auto found = m_records.begin(); found != m_records.end();) {
    Record& record = found->second;
    record.held = 0;
    const bool waiting = record.state == State::kAskedOnEndedLink || record.state == State::kLeftWhileAsked;
    if (waiting && !Awaited(record)) found = m_records.erase(found);
    else ++found;
  }
}
