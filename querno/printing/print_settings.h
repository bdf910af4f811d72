#pragma once

#include <string>
#include <vector>

namespace querno {

// The parameters of a print job. Every field is a text kept as typed or
// read; numeric fields are converted with NumericValue() where they are used.
// Fixed-width fields keep their width (the width of the default text).
struct PrintSettings {
  std::string print_file;                  // PrintFile: not reset by Restart
  std::string font_name = "NORMAL";        // FontName
  std::string start_page = " 1";           // StartPage, width 2
  std::string double_strike = "N";         // DoubleStrike, width 1
  std::string paper_width = " 8.5";        // PaperWidth, width 4 (inches)
  std::string paper_height = "11.0";       // PaperHeight, width 4 (0: form feed)
  std::string width_magnification = "1";   // WidthMagnification, width 1
  std::string height_magnification = "1";  // HeightMagnification, width 1
  std::string left_margin = "  .5";        // LeftMargin, width 4
  std::string top_margin = "  .5";         // TopMargin, width 4
  std::string between_letters = "1";       // BetweenLetters, width 1
  std::string between_lines = "1";         // BetweenLines, width 1
  std::string glue_lines = "   ";          // GlueLines, width 3
  std::string lines_per_page = " 60";      // LinesPerPage, width 3
  // Set only by the command line ("/EP", "/COPIES") and by the font sample;
  // the screens do not show them.
  int end_page = 0;  // the last page to print; 0: none
  int copies = 1;    // times the run is printed, 1 to 99
  // A tab moves on to the next multiple of this many columns, 0 to 32 ("TAB
  // STOPS", "/TAB"); 0: a tab prints blank, as any control code.
  int tab_stops = 8;
};

// How the print run reads the bytes of a text file.
enum class TextEncoding {
  kByContent,  // UTF-8 when the text is valid UTF-8 with a character of more than one byte, else code page
               // 437
  kUtf8,       // "/UTF8"
  kCp437,      // "/CP437"
};

// The shell's printer and display settings. The display flags (MonoLayout,
// DisplayMode) and SoundOn live with the screen state (Ui); the one-letter
// texts the Setup screen edits live here.
struct SetupSettings {
  std::string data_drive;          // DataDrive: not reset by Restart
  std::string prn_directory;       // PrnDirectory
  std::string printer_init;        // PrinterInit: not reset by Restart
  std::string printer_term;        // PrinterTerm: not reset by Restart
  std::string paper_feed = "216";  // PaperFeed
  bool printhead_slow = false;     // PrintheadSlow
  int printer_port = 1;            // PrinterPort: 2 LPT2, 3 LPT3, else LPT1

  // The one-letter texts of the Setup screen (empty until set).
  std::string sound_text;      // "Y" / "N"
  std::string mono_text;       // "M" / "C"
  std::string display_text;    // "F" / "S"
  std::string snow_text;       // "Y" / "N"
  std::string printhead_text;  // "S" / "F"
  std::string port_text;       // "1" / "2" / "3"

  bool snow_check = false;                                // the snow-check request ("SNOW")
  bool slow_display = false;                              // the slow-display request ("SLOW", "/B")
  bool strip_high_bit = false;                            // StripHighBit ("/WS")
  TextEncoding text_encoding = TextEncoding::kByContent;  // "/UTF8", "/CP437"
  // Where a font that is not in the current directory is looked up, in
  // order (SharedFontFolders): set once at start-up, never saved.
  std::vector<std::string> font_folders;
};

}  // namespace querno
