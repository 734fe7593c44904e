// The comparison of the search: a screen holds a match when its wide text, lower-
// cased first with LowerNarrow when case does not matter, holds the search text (lower-cased with
// LowerWide then) at some position. This class answers that question for a screen's narrow text,
// and for a search text of ASCII characters alone also finds matches in any run of narrow bytes.
//
// Why bytes serve for an ASCII search text: in both code pages of the device an ASCII byte always
// decodes to its own character and no other byte or sequence decodes to an ASCII character (a
// stray UTF-8 byte stands for its Windows-1252 character, which is never ASCII), and LowerNarrow
// turns no character into an ASCII one but A-Z (it changes a character only into one of the same
// encoded length). So the wide text holds the lower-cased search text at a position exactly when
// the narrow bytes hold it there, A-Z read as a-z when case does not matter.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "layout/LineFitting.h"

class CTextBufor;

class CSearchMatcher {
 public:
  // `wanted` is the search text as the search compares it: already lower-cased when case does
  // not matter.
  CSearchMatcher(std::u16string_view wanted, bool matchCase);
  ~CSearchMatcher();
  CSearchMatcher(const CSearchMatcher&) = delete;
  CSearchMatcher& operator=(const CSearchMatcher&) = delete;

  // Whether the screen whose narrow text `text` holds has a match. With a search text that is not
  // all ASCII the text is lower-cased in place when case does not matter.
  bool ScreenMatches(CTextBufor& text) const;
  bool ScreenMatches(std::string_view bytes) const;

  // From now on a screen is compared as a reader reads it with "Ignore Line Breaks" (ReadingText,
  // LineFitting.h, each screen taken as beginning a line): a phrase holds across a joined line
  // end, and lines passed over hold nothing. The screen's bytes must hold the longest piece of the
  // search text without a space or tab and not running on past a hyphen, which no joined line end
  // can fall inside, before its reading text is made.
  void ReadAsJoined(const RunningLines* runningLines);

  // The reading text of a screen's narrow text as the search compares it, with the source
  // position of each character (ReadingText): read from the text as it stands, since a letter's
  // case decides a hyphen's join, then lower-cased as the text is when case does not matter (the
  // narrow text is lower-cased in place then).
  static void ComparableReading(CTextBufor& text, bool matchCase, bool startsLine, const RunningLines* runningLines,
                                std::u16string& reading, std::vector<int>& sources);

  // True when the search text is ASCII alone and screens are compared as they are, so Find may be
  // used on any bytes.
  bool Bytewise() const { return bytewise_ && !joined_; }
  // The first position at or after `from` where `bytes` hold the search text (A-Z read as a-z
  // when case does not matter), or npos. Only when Bytewise.
  std::size_t Find(std::string_view bytes, std::size_t from = 0) const;
  // The length of a match in bytes (Bytewise only).
  std::size_t Length() const { return needle_.size(); }

 private:
  // The rule applied to the text: lower-cased in place when case does not matter, then widened.
  bool WideMatches(CTextBufor& text) const;
  // The same rule on the reading text.
  bool ReadingMatches(CTextBufor& text) const;

  std::u16string wanted_;
  bool matchCase_ = false;
  // For a search text that is not all ASCII, its longest run of ASCII characters: a screen that
  // holds a match holds that run in its bytes (same argument as above), and a byte beyond ASCII,
  // so a screen without either is passed over before its text is lower-cased and widened. Null
  // when there is no such run.
  std::unique_ptr<CSearchMatcher> asciiRun_;
  bool joined_ = false;
  RunningLines runningLines_;
  std::unique_ptr<CSearchMatcher> piece_;  // the piece a joined screen's bytes must hold, or null
  mutable std::u16string reading_;
  mutable std::vector<int> sources_;
  bool bytewise_ = false;
  std::string needle_;
  std::array<unsigned char, 256> fold_{};
  // A byte b may equal the needle's first (last) byte once folded only when (b | mask) == byte:
  // the mask is 0x20 for a letter when case does not matter, else 0.
  unsigned char firstMask_ = 0;
  unsigned char lastMask_ = 0;
};
