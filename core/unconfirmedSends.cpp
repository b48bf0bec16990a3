/*
 * Holds the user's lines, last avatar and last profile, each with the point in the link's request
 * stream where it ends, until the acknowledged count reaches that point. Delivered drops what is
 * covered; LinkLost reports the remaining lines by room and marks the avatar and profile with
 * kLost, which NewLink keeps and the TakeLost methods hand over once.
 */
#include "core/unconfirmedSends.h"

#include <algorithm>

void UnconfirmedSends::Line(const std::string& room, uint64_t end) {
  m_lines.push_back({room, end});
}

void UnconfirmedSends::SentAvatar(Avatar avatar, uint64_t end) {
  m_avatar.reset(new Avatar(std::move(avatar)));
  m_avatarEnd = end;
}

// An all-zero date stands for no birth date given, so the waiting profile's date carries over into
// the new one.
void UnconfirmedSends::KeepBirth(Profile* profile) const {
  // A change of nickname and mood alone leaves the birth date of a profile still waiting.
  if (m_profile && profile->day == 0 && profile->month == 0 && profile->year == 0) {
    profile->day = m_profile->day;
    profile->month = m_profile->month;
    profile->year = m_profile->year;
  }
}

void UnconfirmedSends::SentProfile(Profile profile, uint64_t end) {
  KeepBirth(&profile);
  m_profile.reset(new Profile(std::move(profile)));
  m_profileEnd = end;
}

void UnconfirmedSends::UnsentProfile(Profile profile) {
  KeepBirth(&profile);
  m_profile.reset(new Profile(std::move(profile)));
  m_profileEnd = kLost;
}

void UnconfirmedSends::Delivered(uint64_t delivered) {
  while (!m_lines.empty() && m_lines.front().end <= delivered) m_lines.pop_front();
  if (m_avatar && m_avatarEnd <= delivered) m_avatar.reset();
  if (m_profile && m_profileEnd <= delivered) m_profile.reset();
}

// Counts lines per room in the order of each room's first line: lines to a, b, a give (a,2),
// (b,1).
std::vector<std::pair<std::string, int>> UnconfirmedSends::LinkLost(uint64_t delivered) {
  Delivered(delivered);
  std::vector<std::pair<std::string, int>> rooms;
  for (const SentLine& line : m_lines) {
    auto room = std::find_if(rooms.begin(), rooms.end(), [&](const auto& r) { return r.first == line.room; });
    if (room == rooms.end()) rooms.emplace_back(line.room, 1);
    else ++room->second;
  }
  m_lines.clear();
  m_avatarEnd = kLost;
  m_profileEnd = kLost;
  return rooms;
}

void UnconfirmedSends::NewLink() {
  m_lines.clear();
  if (m_avatarEnd != kLost) m_avatar.reset();
  if (m_profileEnd != kLost) m_profile.reset();
}

void UnconfirmedSends::Clear() {
  m_lines.clear();
  m_avatar.reset();
  m_profile.reset();
  m_avatarEnd = 0;
  m_profileEnd = 0;
}

std::unique_ptr<UnconfirmedSends::Avatar> UnconfirmedSends::TakeLostAvatar() {
  if (m_avatarEnd != kLost) return nullptr;
  // Resetting the end to 0 makes a second call return null.
  m_avatarEnd = 0;
  return std::move(m_avatar);
}

std::unique_ptr<UnconfirmedSends::Profile> UnconfirmedSends::TakeLostProfile() {
  if (m_profileEnd != kLost) return nullptr;
  m_profileEnd = 0;
  return std::move(m_profile);
}
