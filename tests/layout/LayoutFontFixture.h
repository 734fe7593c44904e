// A device with a window context of the screen and a DejaVu Sans font selected into it, for the
// layout tests. Expected cuts come from the same measuring the layout uses.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "layout/LineFitting.h"
#include "platform/font.h"
#include "support/DeviceFixture.h"

class LayoutFontTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    dc_ = GetDC(nullptr);
    ASSERT_NE(dc_, nullptr);
    UseFont(-20);
  }

  void TearDown() override {
    ReleaseFont();
    ReleaseDC(nullptr, dc_);
    DeviceTest::TearDown();
  }

  // Selects DejaVu Sans of the given lfHeight in place of the current font.
  void UseFont(LONG height) {
    ReleaseFont();
    LOGFONTW logFont{};
    logFont.lfHeight = height;
    logFont.lfWeight = FW_NORMAL;
    std::u16string_view face = u"DejaVu Sans";
    std::copy(face.begin(), face.end(), logFont.lfFaceName);
    font_ = CreateFontIndirectW(&logFont);
    ASSERT_NE(font_, nullptr);
    oldFont_ = SelectObject(dc_, font_);
  }

  HDC dc() const { return dc_; }

  // How many leading characters of text fit within the line width.
  int Fit(std::u16string_view text) const {
    int fit = 0;
    SIZE size{};
    GetTextExtentExPointW(dc_, text.data(), static_cast<int>(text.size()), AvailableLineWidth(), &fit, nullptr, &size);
    return fit;
  }

  // The longest run of 'a' and then 'i' that fits: what is left of the width is narrower than an
  // 'i', so any wider character after it falls beyond the width.
  std::u16string FillLine() const {
    std::u16string line;
    for (char16_t c : {u'a', u'i'}) {
      while (Fit(line + c) == static_cast<int>(line.size()) + 1) line += c;
    }
    return line;
  }

 private:
  void ReleaseFont() {
    if (font_ == nullptr) return;
    SelectObject(dc_, oldFont_);
    DeleteObject(font_);
    font_ = nullptr;
  }

  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
};
