/*
 * Runs OpenPdfDocument on the constructor's thread into opened_, and sets done_ before posting
 * doneMessage, so Done already holds when the message arrives.
 */
#include "document/PdfOpening.h"

#include "platform/window.h"

PdfOpening::PdfOpening(std::string path, std::string ownerPassword, std::string userPassword, HWND window,
                       UINT doneMessage, const std::function<void()>& beforeOpen) {
  thread_ = std::thread([this, path = std::move(path), owner = std::move(ownerPassword), user = std::move(userPassword),
                         window, doneMessage, beforeOpen] {
    if (beforeOpen) beforeOpen();
    // The callback keeps its own copy of the flag's shared pointer, so it stays valid after Take
    // moves opened_ away.
    opened_.result =
        OpenPdfDocument(path, owner, user, opened_.document, false, [flag = opened_.xrefRebuilt] { *flag = true; });
    done_ = true;
    PostMessageW(window, doneMessage, 0, 0);
  });
}

// Joining here keeps opened_ and settings_ alive until the thread stops using them.
PdfOpening::~PdfOpening() { thread_.join(); }
