// Drawing a laid-out screen, whole or only some of its lines.
#include "layout/FormatedText.h"
#include "platform/Scoped.h"
#include "platform/gdi.h"

namespace {

// A memory context with the font of another context selected, for lines that are measured and
// placed but not shown.
class OffscreenContext {
 public:
  explicit OffscreenContext(HDC like) : dc_(like), font_(dc_.Get(), GetCurrentObject(like, OBJ_FONT)) {}
  HDC Get() const { return dc_.Get(); }

 private:
  ScopedMemoryDc dc_;
  ScopedSelection font_;
};

}  // namespace

void CFormatedText::Draw(HDC dc, const RECT& rect, const int* list, int listLength) {
  int top = rect.top;
  if (list == nullptr || listLength <= 0) {
    for (int i = 0; i < lineCount_; ++i) top += lines_[i].Draw(dc, top, rect.left);
    return;
  }
  OffscreenContext offscreen(dc);
  if (offscreen.Get() == nullptr) return;
  int next = 0;
  while (next < listLength && list[next] < 0) ++next;
  for (int i = 0; i < lineCount_; ++i) {
    const bool listed = next < listLength && list[next] == i;
    if (listed) ++next;
    top += lines_[i].Draw(listed ? dc : offscreen.Get(), top, rect.left);
  }
}
