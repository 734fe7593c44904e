// The font record's registry form and the names of font weights.
#pragma once

#include "platform/types.h"

// Sets `font` to the default (settings/DefaultFont.h), then to the values stored under `keyPath`
// (when "Height" is stored). Returns TRUE when the key could be opened; the key is never created
// here.
BOOL LoadFontSettings(LPCWSTR keyPath, LOGFONTW* font);

// Writes the six values under `keyPath`, creating the key if needed. Returns TRUE when all of them
// were written and kept; FALSE, writing nothing, when the key can be neither opened nor created.
BOOL SaveFontSettings(LPCWSTR keyPath, const LOGFONTW* font);

// number × numerator ÷ denominator with a 64-bit product, rounded to nearest, halves away from
// zero; through the device's MulDiv when the device offers it, else MulDivRounded.
int SafeMulDiv(int number, int numerator, int denominator);
// The same computation done here: -1 for a zero denominator or a result beyond 32 bits, as MulDiv.
int MulDivRounded(int number, int numerator, int denominator);

// "Thin", "Extra light", ... "Heavy" for 100 to 900; "Default" for any other weight.
const WCHAR* WeightToName(LONG weight);
// The weight named exactly (case-sensitively) in the table; 0 for "Default" and unknown names.
LONG NameToWeight(LPCWSTR name);
