// Texts in several languages, and their bytes in any encoding ICU converts to, for tests of the
// reading of plain text in other encodings than UTF-8.
#pragma once

#include <unicode/ucnv.h>

#include <string>
#include <string_view>

struct LanguageSample {
  const char* language;
  std::u16string_view text;
};

inline constexpr LanguageSample kLanguageSamples[] = {
    {"russian", u"Ветер гнал по улице жёлтые листья, и старый сторож закрывал ворота сада. "},
    {"greek", u"Ο άνεμος σκόρπιζε τα φύλλα στον δρόμο και ο φύλακας έκλεινε την πύλη του κήπου. "},
    {"polish",
     u"Wiatr gnał żółte liście po ulicy, a stary stróż zamykał bramę ogrodu. Źdźbła trawy "
     u"kołysały się nad łąką. "},
    {"czech",
     u"Vítr hnal žluté listí po ulici a starý hlídač zavíral bránu zahrady. Řeka tekla pomalu "
     u"a těžce. "},
    {"japanese", u"風が黄色い葉を通りに吹き飛ばし、年老いた番人が庭の門を閉めていた。雨はまだ降っている。"},
    {"chinese", u"风把黄叶吹过街道，老看守正在关上花园的大门。雨还在下着，河水慢慢地流。"},
    {"traditional", u"風把黃葉吹過街道，老看守正在關上花園的大門。雨還在下著，河水慢慢地流。"},
    {"korean", u"바람이 노란 잎을 거리로 날려 보냈고, 늙은 문지기는 정원의 문을 닫고 있었다. 비는 아직 내린다. "},
    {"hebrew", u"הרוח פיזרה עלים צהובים ברחוב, והשומר הזקן סגר את שער הגן. הגשם עוד יורד. "},
    {"arabic", u"كانت الريح تنثر الأوراق الصفراء في الشارع، وكان الحارس العجوز يغلق باب الحديقة. "},
};

// `text` in `encoding`; empty when ICU cannot convert it whole.
inline std::string Encoded(std::u16string_view text, const char* encoding) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(encoding, &status);
  if (U_FAILURE(status)) return {};
  ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  std::string bytes(text.size() * 4 + 16, '\0');
  const auto length = ucnv_fromUChars(converter, bytes.data(), static_cast<int32_t>(bytes.size()), text.data(),
                                      static_cast<int32_t>(text.size()), &status);
  ucnv_close(converter);
  if (U_FAILURE(status)) return {};
  bytes.resize(static_cast<std::size_t>(length));
  return bytes;
}

// `times` copies of `text`, a line end after each.
inline std::u16string Repeated(std::u16string_view text, int times) {
  std::u16string out;
  for (int i = 0; i < times; ++i) (out += text) += u'\n';
  return out;
}
