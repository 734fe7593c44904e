// One search through the screens of a document, advanced a little at a time so that the window
// keeps answering between the steps (Search.cpp drives it from the main window's timer).
//
// It looks at screens in one direction from an origin screen. Forward it goes to the end of the
// document; backward to its start. Reaching it, the caller may wrap: forward then goes on from the
// first screen up to the one before the origin, backward from the last screen down to the one
// after the origin. So the whole document is looked at once at most.
//
// While pagination runs it looks at the screens mapped so far and waits for more (Waiting) where
// the map ends. A backward search that wraps before the end of the document is known looks at the
// screens after the origin as they are mapped, keeping the last one that holds a match; once the
// end is known it goes on from there downwards and stops at the first match it meets.
//
// A screen is looked at by its text, as the source gives it (GetScreenText), or, for a plain-text
// source, in the bytes of the file read a megabyte at a time (the screens' texts taken from them;
// for a search text of ASCII characters alone the bytes are scanned as they are, and a match
// found in them counts only when it lies within one screen, as a search by the screens' texts
// finds it).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/SearchMatcher.h"
#include "document/TextBufor.h"
#include "layout/MyString.h"

class CFormat_General;

class CSearchRun {
 public:
  enum class Outcome {
    Running,     // more to look at: call Advance again
    Waiting,     // the screens mapped so far are looked at; pagination has not mapped the rest
    Found,       // FoundScreen holds a match
    EndReached,  // the end (forward) or the start (backward) of the document: Wrap may go on
    NotFound,    // the whole document is looked at, or all the screens the search was to
  };

  // `wanted` is the search text as compared (lower-cased when case does not matter). `origin` is
  // the first screen looked at; it may lie one beyond either end of the document. `path` is the
  // document's file, read directly for plain text.
  CSearchRun(CFormat_General& document, const CMyString& path, std::u16string_view wanted, bool matchCase, bool forward,
             int origin);
  ~CSearchRun();
  CSearchRun(const CSearchRun&) = delete;
  CSearchRun& operator=(const CSearchRun&) = delete;

  // Looks at screens until `deadline` has passed or `maxScreens` (0: any number) have been looked
  // at, and says where the search stands.
  Outcome Advance(std::chrono::steady_clock::time_point deadline, int maxScreens);
  // After EndReached: goes on from the other end of the document towards the origin.
  void Wrap();

  int FoundScreen() const { return found_; }
  bool Forward() const { return forward_; }
  bool Wrapped() const { return wrapped_; }
  // How far the search has come: the screens looked at, out of the document's when its
  // pagination is complete (Percent, 0 to 100, else -1), and the screen it looks at next.
  int Percent() const;
  int Position() const;
  // The screens there are to look at: those mapped, and whether pagination has ended.
  int ScreenCount() const { return count_; }
  bool CountFinal() const { return final_; }

 private:
  class TextFile;

  void ReadSpan();
  // One step of at most `budget` screens; Running when the search goes on.
  Outcome Step(int& budget);
  // The end (exclusive) of the screens from `first` that one step looks at, below `limit`; and
  // the first screen of one backward step that ends at `last` (inclusive), at or above `low`.
  int StepEnd(int first, int limit, int budget);
  int StepStart(int last, int low, int budget);
  // The first or the last screen of [first, last) that holds a match, or -1.
  int FirstMatch(int first, int last);
  int LastMatch(int first, int last);
  bool ScreenMatches(int screen);
  // Plain text read from the file: the screens of [first, last) that hold a match, in order,
  // handed to `take` until it answers false. False when the range cannot be read from the file.
  template <typename Take>
  bool FileMatches(int first, int last, Take take);
  // The byte offset where a plain-text screen starts (its page-map entry), or -1.
  std::int64_t StartOf(int screen);

  CFormat_General& document_;
  CSearchMatcher matcher_;
  std::unique_ptr<TextFile> file_;
  CTextBufor text_;
  bool forward_;
  int origin_;
  bool wrapped_ = false;
  // Forward, and backward before wrapping: the next screen to look at.
  int next_;
  // Backward after wrapping: the next screen after the origin to look at upwards while the end
  // is unknown, the next to look at from the end downwards once it is known, and the last screen
  // seen to hold a match on the way up.
  int low_ = 0;
  int high_ = -1;
  bool highKnown_ = false;
  int lastMatch_ = -1;
  int found_ = -1;
  std::int64_t searched_ = 0;
  int count_ = 0;
  bool final_ = false;
};
