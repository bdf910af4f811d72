#pragma once

// The dimensions screen of the font maker: the font's name (field A, with
// the list of fonts in change mode) and its five dimensions (fields B to F).
// Finishing it creates a new blank font, rewrites a font's header, or
// resizes every letter of a font, and writes the font file.

#include <string_view>

#include "querno/fonts/font.h"
#include "querno/fonts/font_screens.h"

namespace querno {

// The scratch file of a resize, in the current directory.
inline constexpr char kTempFontName[] = "TEMPFONT.$$$";

// "NORMAL" -> "NORMAL.OLD": where a font is kept before it is resized.
std::string FontOldName(std::string_view font_name);

// The dimensions screen in make or change mode. Returns true when the font
// is settled (FontName, the in-memory font and its file agree, and the
// editor's current letter is "A"): the letter selection follows. Returns
// false on Esc; then nothing typed on the screen has been written.
bool DimensionsScreen(FontScreensContext& context, bool make_new);

// Gives every letter of `font` the size of `new_header`: each letter keeps
// its dots at the same row and column from the top left; rows and columns
// beyond the new size are cut off at the bottom and right, new ones are
// added blank. The font file NAME.FNT is first renamed to NAME.OLD (an older
// NAME.OLD is deleted; a NAME.FNT that is a symbolic link stays one, and
// NAME.OLD gets a copy; a NAME.FNT that may not be written is refused with
// the write-protected error before anything changes). The new letters are built in TEMPFONT.$$$ in pieces
// of a little over 5000 bytes and read back after the old letters are
// dropped, so two whole fonts are never held at once; TEMPFONT.$$$ is gone
// afterwards, whether the resize succeeded or not. NAME.FNT is not written
// here (the caller writes the resized font).
//
// Pre: font.glyph_data holds the whole GlyphData for font.header; both
// headers have Rows and Columns within 1..22.
// Throws host::DosError; NAME.OLD then holds the font as it was.
void ResizeFont(std::string_view font_name, Font& font, const FontHeader& new_header);

// After a resize that failed (or whose font could not be written): NAME.FNT
// is given back as a second name of NAME.OLD, the font as it was, so that
// the font lists still offer it. NAME.OLD stays. Never throws.
void RestoreFontName(std::string_view font_name);

}  // namespace querno
