// The font library of the device: FreeType and fontconfig, the matching of a LOGFONTW to a font
// file, and the sized faces that fonts of the same file and pixel size share.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

template <auto Release>
struct CDeleter {
  template <class T>
  void operator()(T* p) const {
    Release(p);
  }
};
using FcPatternPtr = std::unique_ptr<FcPattern, CDeleter<FcPatternDestroy>>;
using FcFontSetPtr = std::unique_ptr<FcFontSet, CDeleter<FcFontSetDestroy>>;
using FtFacePtr = std::unique_ptr<FT_FaceRec, CDeleter<FT_Done_Face>>;
using HbFontPtr = std::unique_ptr<hb_font_t, CDeleter<hb_font_destroy>>;
using HbBufferPtr = std::unique_ptr<hb_buffer_t, CDeleter<hb_buffer_destroy>>;

// A FreeType face set to one pixel size (the em height in pixels).
class FontFace {
 public:
  FontFace(FtFacePtr face, int pixelSize) : face_(std::move(face)), pixelSize_(pixelSize) {}
  FT_Face Get() const { return face_.get(); }
  int PixelSize() const { return pixelSize_; }
  // The face for HarfBuzz, measuring with FreeType's `loadFlags` (those the font draws with, so
  // shaped advances are the drawn ones); made the first time text is shaped with it.
  hb_font_t* Shaper(FT_Int32 loadFlags);

 private:
  FtFacePtr face_;
  int pixelSize_;
  // Declared after the face: destroyed first, as each holds a reference to it.
  std::map<FT_Int32, HbFontPtr> shapers_;
};

// A fontconfig match: the request as fontconfig completed it (for fallback sorting) and the font.
struct FontMatch {
  FcPatternPtr request;
  FcPatternPtr font;
};

// One style of a family, as EnumFontFamiliesW reports it.
struct FontStyle {
  std::u16string name;
  LONG weight;  // 100..900
  bool italic;
};

class FontLibrary {
 public:
  // Null when FreeType or fontconfig cannot start.
  static std::unique_ptr<FontLibrary> Open();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The scalable font nearest the request's face (empty: the system sans-serif), weight and
  // slant; nullopt when there is none.
  std::optional<FontMatch> Match(const LOGFONTW& request, int pixelSize);
  // The fonts that cover what `match` lacks, best first.
  FcFontSetPtr Fallbacks(const FontMatch& match);
  // The face of a matched font at an em height, or at the largest em height whose ascender plus
  // descender fits `cellHeight`; shared while any font uses it. Null when the file cannot be loaded.
  std::shared_ptr<FontFace> FaceAtEm(const FcPattern* font, int pixelSize);
  std::shared_ptr<FontFace> FaceForCell(const FcPattern* font, int cellHeight);

  // The families of the scalable fonts, each by its first name, sorted and without duplicates.
  std::vector<std::u16string> Families();
  // The styles of one family, ordered by weight then slant.
  std::vector<FontStyle> Styles(std::u16string_view family);

 private:
  struct FaceKey {
    std::string file;
    int index;
    int pixelSize;
    auto operator<=>(const FaceKey&) const = default;
  };

  FontLibrary(FT_Library library, FcConfig* config);
  std::shared_ptr<FontFace> Cached(const FaceKey& key) const;
  std::shared_ptr<FontFace> Share(FaceKey key, FtFacePtr face);
  FtFacePtr Load(const FaceKey& key) const;
  static std::optional<FaceKey> KeyOf(const FcPattern* font, int pixelSize);

  std::unique_ptr<FT_LibraryRec_, CDeleter<FT_Done_FreeType>> library_;
  std::unique_ptr<FcConfig, CDeleter<FcConfigDestroy>> config_;
  std::map<FaceKey, std::weak_ptr<FontFace>> faces_;
};

// A sized face's ascender and descender, rounded out to whole pixels.
int AscenderPixels(FT_Face face);
int DescenderPixels(FT_Face face);
// UTF-16 to UTF-8 and back, for the names fontconfig keeps.
std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);
