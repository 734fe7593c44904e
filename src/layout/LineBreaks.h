// Where a line may break: the break opportunities of the Unicode line breaking algorithm, found
// by ICU's line break iterator with the root locale's rules (never the process's locale), so the
// lines of a text are the same on every machine. Runs of dictionary scripts (Thai, Lao, Khmer,
// Burmese) break between their words by ICU's dictionaries; ideographs between characters.
#pragma once

// The last position p with low <= p <= high at which text[0..length) may break (between
// text[p - 1] and text[p]), or -1 when there is none; 1 <= low, high < length. The text is all that
// is looked at: it reads as beginning and ending there. Where the characters around the positions
// looked at are plain prose (ASCII letters, the space and tab, and , . : ; ! ?), the answer is
// found without the iterator, and is the iterator's.
int LastLineBreak(const char16_t* text, int length, int low, int high);

// The same answer from the iterator alone, for every text.
int LastLineBreakByIterator(const char16_t* text, int length, int low, int high);
