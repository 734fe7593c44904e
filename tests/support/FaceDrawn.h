// The family the device draws a font in: its face when installed, else fontconfig's choice.
#pragma once

#include <string>

#include "platform/platform.h"

inline std::u16string FaceDrawn(const LOGFONTW& font) {
  HDC dc = GetDC(nullptr);
  HFONT handle = CreateFontIndirectW(&font);
  HGDIOBJ previous = SelectObject(dc, handle);
  WCHAR face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  SelectObject(dc, previous);
  DeleteObject(handle);
  ReleaseDC(nullptr, dc);
  return face;
}
