// What the Playback Settings dialog shows and changes of the player (reading/PlayBack.h): the
// dialog sits below the reading folder, so it knows the player only through this interface.
#pragma once

#include <cstdint>

// Modes.
inline constexpr std::int32_t PlayByPage = 0;
inline constexpr std::int32_t PlayByWord = 1;
inline constexpr std::int32_t PlayByLine = 2;

class PlaybackSpeeds {
 public:
  virtual std::int32_t GetMode() const = 0;
  // Whole seconds per page, words or lines per minute: the speed of the current mode.
  virtual std::int32_t GetSpeedValue() const = 0;
  // Seconds to wait before the next screen; 0 means none.
  virtual std::int32_t GetPause() const = 0;
  // Speeds below 1 are refused and change nothing.
  virtual void SetPageTime(std::int32_t milliseconds) = 0;
  virtual void SetWordsPerMinute(std::int32_t value) = 0;
  virtual void SetLinesPerMinute(std::int32_t value) = 0;
  virtual void SetPause(std::int32_t seconds) = 0;

 protected:
  ~PlaybackSpeeds() = default;
};
