// Drawing a laid-out screen, whole or only some of its lines.
#include "layout/FormatedText.h"
#include "platform/gdi.h"

namespace {

// A memory context with the font of another context selected, for lines that are measured and
// placed but not shown.
class OffscreenContext {
 public:
  explicit OffscreenContext(HDC like) : dc_(CreateCompatibleDC(like)) {
    if (dc_ != nullptr) oldFont_ = SelectObject(dc_, GetCurrentObject(like, OBJ_FONT));
  }
  ~OffscreenContext() {
    if (dc_ == nullptr) return;
    if (oldFont_ != nullptr) SelectObject(dc_, oldFont_);
    DeleteDC(dc_);
  }
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ oldFont_ = nullptr;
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
