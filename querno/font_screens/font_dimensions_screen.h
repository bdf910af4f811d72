#pragma once

// The dimensions screen of the font maker: the font's name (field A, with
// the list of fonts in change mode) and its five dimensions (fields B to F).
// Finishing it creates a new blank font, rewrites a font's header, or
// resizes every letter of a font, and writes the font file.

#include <functional>
#include <string_view>

#include "querno/font_screens/font_screens.h"
#include "querno/fonts/font.h"
#include "querno/fonts/font_file.h"

namespace querno {

// The dimensions screen in make or change mode. Returns true when the font
// is settled (FontName, the in-memory font and its file agree, and the
// editor's current letter is "A"): the letter selection follows. Returns
// false on Esc; then nothing typed on the screen has been written.
bool DimensionsScreen(FontScreensContext& context, bool make_new);

// How far a resize has come, for whoever watches it (the tests of a resize
// cut short by a signal).
enum class ResizeStep {
  kLocked,          // the lock is taken, the ending signals are held; nothing changed yet
  kSetAside,        // NAME.FNT is NAME.OLD now
  kScratchWritten,  // TEMPFONT.$$$ holds the new letters
  kReadBack,        // the new letters are in memory again
  kFontWriting,     // the new NAME.FNT is written, not yet in place
  kFontWritten,     // the new NAME.FNT is in place; TEMPFONT.$$$ goes next
};
using ResizeWatcher = std::function<void(ResizeStep)>;

// The message when another program holds the resize lock of the directory.
inline constexpr const char* kResizeLockedMessage = "Another Querno is changing a font in this directory.";

// Gives every letter of `font` the size of `new_header` and writes the font
// file NAME.FNT: each letter keeps its dots at the same row and column from
// the top left; rows and columns beyond the new size are cut off at the
// bottom and right, new ones are added blank. NAME.FNT is first kept as
// NAME.OLD (an older NAME.OLD is deleted; a NAME.FNT that is a symbolic
// link stays one, and NAME.OLD gets a copy). The new letters are built in
// TEMPFONT.$$$ in pieces of a little over 5000 bytes and read back after the
// old letters are dropped, so two whole fonts are never held at once.
//
// The whole resize holds TEMPFONT.$$$ locked, so that two programs in one
// directory never resize at once, and holds off the signals that end the
// program, so that it is never cut in two; TEMPFONT.$$$ is gone afterwards.
// Returns false when another program holds the lock: then nothing has
// changed. A NAME.FNT that may not be written is refused with the
// write-protected error before anything changes.
//
// Pre: font.glyph_data holds the whole GlyphData for font.header; both
// headers have Rows and Columns within 1..22.
// Throws host::DosError; NAME.OLD then holds the font as it was, and
// NAME.FNT is given back as its second name (RestoreFontName).
bool ResizeFont(std::string_view font_name, Font& font, const FontHeader& new_header,
                const ResizeWatcher& watch = {});

}  // namespace querno
