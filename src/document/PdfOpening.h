// Opening a PDF document's engine document on a thread of its own, so that the window stays alive
// while the engine reads a large file. The source then takes the opened document over.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "document/PdfEngine.h"
#include "platform/types.h"

// What an opening gives the source: the engine's document and the flag that a rebuild of its
// cross-reference table sets (on whichever thread reads it).
struct PdfOpened {
  PdfOpenResult result = PdfOpenResult::NotParsed;
  PdfDocument document;
  std::shared_ptr<std::atomic<bool>> xrefRebuilt = std::make_shared<std::atomic<bool>>(false);
};

// Made and destroyed on the user-interface thread. The thread opens the file with the passwords
// and posts `doneMessage` to `window` when it has finished. The engine's settings live as long as
// the opening; the destructor waits for the thread, so an opening given up is kept until Done.
class PdfOpening {
 public:
  // `beforeOpen` (may be empty) runs on the thread first: a test seam.
  PdfOpening(std::string path, std::string ownerPassword, std::string userPassword, HWND window, UINT doneMessage,
             const std::function<void()>& beforeOpen = {});
  ~PdfOpening();
  PdfOpening(const PdfOpening&) = delete;
  PdfOpening& operator=(const PdfOpening&) = delete;

  bool Done() const { return done_.load(); }
  // Once Done: what was opened, handed over once.
  PdfOpened Take() { return std::move(opened_); }

 private:
  PdfEngineSettings settings_;
  PdfOpened opened_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};
