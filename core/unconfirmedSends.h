// What the user sent on the server link that the server's system has not acknowledged yet: the
// user's own lines, and the last change of his avatar and of his profile. When the link is
// lost, the lines that may not have reached the server are told to the user, and the avatar
// and profile are sent again at the next log-in, as is a profile changed while logged out, so
// that the server holds what the program shows as the user's own.
#ifndef PARLAVOX_CORE_UNCONFIRMEDSENDS_H
#define PARLAVOX_CORE_UNCONFIRMEDSENDS_H

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/typeImage.h"

class UnconfirmedSends {
 public:
  struct Avatar {
    t_image_type type = IMAGE_PNG;
    std::vector<unsigned char> bytes;
    t_image_type smallType = IMAGE_PNG;
    std::vector<unsigned char> smallBytes;
  };
  struct Profile {
    std::string nickname;
    std::string mood;
    int day = 0;
    int month = 0;
    int year = 0;
  };

  // Each ends the link's stream of requests at `end` (the link's queued bytes once it was sent).
  void Line(const std::string& room, uint64_t end);
  void SentAvatar(Avatar avatar, uint64_t end);
  void SentProfile(Profile profile, uint64_t end);
  // A profile changed while no link could take it: it waits for the next log-in.
  void UnsentProfile(Profile profile);
  // Forgets what ends at or before `delivered`, acknowledged by the server's system.
  void Delivered(uint64_t delivered);
  // The link was lost having delivered that much: the rooms whose lines may not have reached
  // the server, each with the count of its lines, in the order sent; the avatar and profile
  // still unconfirmed wait for the next log-in.
  std::vector<std::pair<std::string, int>> LinkLost(uint64_t delivered);
  // A new link: what is not waiting for a log-in is forgotten.
  void NewLink();
  // Another user logs in: everything is forgotten.
  void Clear();
  // What waits to be sent again at a log-in, handed over once.
  std::unique_ptr<Avatar> TakeLostAvatar();
  std::unique_ptr<Profile> TakeLostProfile();

 private:
  static const uint64_t kLost = UINT64_MAX;
  void KeepBirth(Profile* profile) const;
  struct SentLine {
    std::string room;
    uint64_t end;
  };
  std::deque<SentLine> m_lines;
  std::unique_ptr<Avatar> m_avatar;
  uint64_t m_avatarEnd = 0;
  std::unique_ptr<Profile> m_profile;
  uint64_t m_profileEnd = 0;
};

#endif
