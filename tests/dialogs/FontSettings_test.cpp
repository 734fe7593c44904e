/*
 * Checks the font settings code on the headless device: the default LOGFONTW each profile gives,
 * loading and saving the font under kFontSettingsKey in the current user's registry, the weight
 * name table, and the rounding of the multiply-divide helpers. The fixture writes registry values
 * directly, so each test sets up the stored data that loading then reads. SameFont compares the
 * results. Loading is expected to leave the default font unless a Height value is stored.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "dialogs/FontSettings.h"
#include "platform/registry.h"
#include "settings/DefaultFont.h"
#include "settings/SettingsKeys.h"
#include "support/DeviceFixture.h"

namespace {

class FontSettingsTest : public DeviceTest {
 protected:
  static void SetDword(HKEY key, const WCHAR* name, DWORD value) {
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
  }
  // Uses EXPECT rather than ASSERT because gtest's ASSERT macros work only in functions returning
  // void.
  static HKEY CreateFontKey() {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kFontSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }
  // The result depends on the device profile in use, as DefaultFontFollowsTheProfile shows.
  static LOGFONTW Default() {
    LOGFONTW font;
    GetDefaultLogFont(&font);
    return font;
  }
};

// Compares every field, and the face name only up to its terminator, so characters left after the
// terminator in lfFaceName do not make two fonts differ.
bool SameFont(const LOGFONTW& a, const LOGFONTW& b) {
  return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
         a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
         a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
         a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision && a.lfQuality == b.lfQuality &&
         a.lfPitchAndFamily == b.lfPitchAndFamily &&
         std::u16string_view(a.lfFaceName) == std::u16string_view(b.lfFaceName);
}

TEST_F(FontSettingsTest, DefaultFontFollowsTheProfile) {
  struct Case {
    const char* profile;
    LONG height;
  };
  for (const Case& c : {Case{"smartphone", -20}, Case{"pocketpc", -10}, Case{"smartphone-classic", -14}}) {
    SCOPED_TRACE(c.profile);
    StartDevice(FindDeviceProfile(c.profile));
    LOGFONTW font;
    // Every byte is set to 0xAB so that any field GetDefaultLogFont leaves unwritten fails the
    // comparison with the zeroed expected font.
    std::memset(&font, 0xAB, sizeof(font));
    ASSERT_TRUE(GetDefaultLogFont(&font));
    // All other fields, the face name included, are expected to be zero.
    LOGFONTW expected{};
    expected.lfHeight = c.height;
    expected.lfWeight = 600;
    expected.lfQuality = 6;
    EXPECT_TRUE(SameFont(font, expected));
  }
}

TEST_F(FontSettingsTest, MissingKeyOrHeightLeavesTheDefault) {
  LOGFONTW font{};
  font.lfHeight = 99;
  // No key exists yet. Loading fails but still resets the font, so the height of 99 is gone.
  EXPECT_FALSE(LoadFontSettings(kFontSettingsKey, &font));
  EXPECT_TRUE(SameFont(font, Default()));
  HKEY missing = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kFontSettingsKey, 0, 0, &missing), ERROR_FILE_NOT_FOUND)
      << "loading creates nothing";

  HKEY key = CreateFontKey();
  SetDword(key, u"Weight", 700);
  SetDword(key, u"Italic", 1);
  // The 12 bytes are the five characters of "Serif" and the terminator, at two bytes each.
  ASSERT_EQ(RegSetValueExW(key, u"Typeface", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"Serif"), 12), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_TRUE(LoadFontSettings(kFontSettingsKey, &font));
  EXPECT_TRUE(SameFont(font, Default())) << "without Height the other values do not count";
}

TEST_F(FontSettingsTest, LoadingTakesTheLowByteOfFlags) {
  HKEY key = CreateFontKey();
  // The negative height goes through the DWORD cast and must come back as -17.
  SetDword(key, u"Height", static_cast<DWORD>(-17));
  SetDword(key, u"Weight", 300);
  // Only the low byte counts: 0x12345601 gives 1, 0xFFFFFF00 gives 0, and 0x00000106 gives 6 for
  // lfQuality.
  SetDword(key, u"Italic", 0x12345601);
  SetDword(key, u"Underline", 0xFFFFFF00);
  SetDword(key, u"ClearType", 0x00000106);
  RegCloseKey(key);

  LOGFONTW font{};
  ASSERT_TRUE(LoadFontSettings(kFontSettingsKey, &font));
  EXPECT_EQ(font.lfHeight, -17);
  EXPECT_EQ(font.lfWeight, 300);
  EXPECT_EQ(font.lfItalic, 1);
  EXPECT_EQ(font.lfUnderline, 0);
  EXPECT_EQ(font.lfQuality, 6);
  EXPECT_EQ(font.lfFaceName[0], u'\0');
}

TEST_F(FontSettingsTest, SavedFontLoadsUnchangedAfterARestart) {
  LOGFONTW saved = Default();
  // 31 characters fill lfFaceName's 32 WCHARs up to the terminator, the longest name that fits.
  const std::u16string face(31, u'W');
  face.copy(saved.lfFaceName, face.size());
  saved.lfFaceName[31] = u'\0';
  saved.lfHeight = -23;
  saved.lfWeight = 900;
  saved.lfItalic = 1;
  saved.lfUnderline = 1;
  saved.lfQuality = 0;
  ASSERT_TRUE(SaveFontSettings(kFontSettingsKey, &saved));

  // Starting the device again checks that the stored settings outlast a restart.
  StartDevice();
  LOGFONTW loaded{};
  ASSERT_TRUE(LoadFontSettings(kFontSettingsKey, &loaded));
  EXPECT_TRUE(SameFont(loaded, saved));

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kFontSettingsKey, 0, 0, &key), ERROR_SUCCESS);
  DWORD type = 0;
  DWORD size = 0;
  // A null data pointer asks only for the type and the size in bytes.
  EXPECT_EQ(RegQueryValueExW(key, u"Typeface", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 64u) << "31 characters and the terminator";
  RegCloseKey(key);
}

TEST_F(FontSettingsTest, LongStoredFaceStaysTerminated) {
  HKEY key = CreateFontKey();
  SetDword(key, u"Height", static_cast<DWORD>(-12));
  const std::u16string face(32, u'x');  // 64 bytes, no terminator
  ASSERT_EQ(RegSetValueExW(key, u"Typeface", 0, REG_SZ, reinterpret_cast<const BYTE*>(face.data()), 64), ERROR_SUCCESS);
  RegCloseKey(key);
  LOGFONTW font{};
  // Loading keeps the first 31 characters and ends them with a terminator inside lfFaceName.
  ASSERT_TRUE(LoadFontSettings(kFontSettingsKey, &font));
  EXPECT_EQ(std::u16string_view(font.lfFaceName), std::u16string(31, u'x'));
}

// Weights outside the nine hundreds map to "Default". Names must match exactly, case and spaces
// included, or NameToWeight returns 0.
TEST(WeightNames, TableBothWays) {
  struct Case {
    LONG weight;
    std::u16string_view name;
  };
  const Case named[] = {{100, u"Thin"},   {200, u"Extra light"}, {300, u"Light"},
                        {400, u"Normal"}, {500, u"Medium"},      {600, u"Semibold"},
                        {700, u"Bold"},   {800, u"Extra bold"},  {900, u"Heavy"}};
  for (const Case& c : named) {
    EXPECT_EQ(WeightToName(c.weight), c.name);
    EXPECT_EQ(NameToWeight(std::u16string(c.name).c_str()), c.weight);
  }
  for (LONG weight : {0, 450, 1000, -400}) EXPECT_EQ(std::u16string_view(WeightToName(weight)), u"Default") << weight;
  for (const WCHAR* name : {u"Default", u"bold", u"Bold ", u"", u"Extra Bold"}) EXPECT_EQ(NameToWeight(name), 0);
}

TEST_F(FontSettingsTest, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int number, numerator, denominator, expected;
  };
  // 5/2 is 2.5 and rounds to 3. 72*-20/131 is about -10.99 and gives -11. 72*-14/96 is exactly
  // -10.5 and goes away from zero to -11. 65536*65536 needs a 64-bit product. A zero denominator
  // and a result above the int range both give -1.
  const Case cases[] = {
      {5, 1, 2, 3},
      {-5, 1, 2, -3},
      {5, -1, 2, -3},
      {-5, -1, 2, 3},
      {5, 1, -2, -3},
      {7, 1, 3, 2},
      {8, 1, 3, 3},
      {-8, 1, 3, -3},
      {72, -20, 131, -11},
      {72, -14, 96, -11},
      {65536, 65536, 65536, 65536},
      {1, 1, 0, -1},
      {0x7FFFFFFF, 2, 1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SafeMulDiv(c.number, c.numerator, c.denominator), c.expected)
        << c.number << "*" << c.numerator << "/" << c.denominator;
    // MulDivRounded must give the same result on every case, the -1 results included.
    EXPECT_EQ(MulDivRounded(c.number, c.numerator, c.denominator), c.expected) << "the fallback computes the same";
  }
}

}  // namespace
