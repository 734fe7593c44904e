// The controls of the Select Font dialog and the font record they describe: filling them from a
// request, and reading back the font that they show.
#pragma once

#include "platform/commdlg.h"
#include "platform/font.h"

// Fills the typeface, size, weight and style lists, the ClearType box and the preview text from
// `request`, and creates the size's up-down (1015). The platform facts must be detected.
void FillFontControls(HWND dialog, const CHOOSEFONTW& request);
// The font that the controls describe: the selected face, the size in points at the dialog's
// pixels per inch (0 for an empty size), the weight named by the selected entry (0 with none),
// the style bits and the ClearType quality; every other field 0.
LOGFONTW FontOfControls(HWND dialog);
// EnumFontFamiliesW callback: puts the family's face name into the list box `list` at its place in
// alphabetical order (without regard to case), unless the list holds it already, and goes on.
int AddFontFaceToList(const ENUMLOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM list);
