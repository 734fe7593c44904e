// The title of the desktop window that shows the phone: what the reader is reading, and while
// its pages are counted how far the count has come.
#include <string>

#include "app/FolianApp.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

constexpr char PathSeparator = '/';

std::u16string Number(int value) {
  std::u16string text;
  for (char c : std::to_string(value)) text += static_cast<char16_t>(c);
  return text;
}

}  // namespace

void CFolianApp::UpdateDesktopTitle() {
  std::u16string title = u"Folian Mobile";
  const bool counting = Document != nullptr && Document->paginationStatus == kPaginationInProgress;
  if (Document != nullptr) {
    title = Document->Title();
    if (title.empty()) title = NarrowToWide(DocumentPath.AfterLast(PathSeparator).Text(), -1);
    if (counting) title += u" \u2014 counting " + Number(Document->CountedPercent()) + u"%";
  }
  if (counting) {
    SetTimer(MainWindow, TitleTimerId, TitleCountInterval, nullptr);
  } else {
    KillTimer(MainWindow, TitleTimerId);
  }
  if (title == DesktopTitle) return;
  DesktopTitle = title;
  SetDesktopTitle(title.c_str());
}
