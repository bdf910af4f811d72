/*
 * Runs the print job as a loop over states: each screen returns the next one, and printing is a
 * state like the others. One Job lives through the whole loop, so the font header and file offer
 * set by one screen are still there for the next, also after a print run. Only kMainMenu ends the
 * loop.
 */
#include "querno/printing/print_job_screens.h"

#include "querno/printing/print_job.h"

namespace querno {

void PrintJobScreens(Ui& ui, PrintSettings& print, const SetupSettings& setup, FileList& fonts,
                     FileList& prn_files, const std::function<RunOutcome()>& ready_to_print) {
  using print_job::Next;
  print_job::Job job{ui, print, setup, fonts, prn_files};
  Next next = Next::kFileAndPaperScreen;
  for (;;) {
    switch (next) {
      case Next::kFileAndPaperScreen:
        next = print_job::FileAndPaperScreen(job);
        break;
      case Next::kMagnificationScreen:
        next = print_job::MagnificationScreen(job);
        break;
      case Next::kMarginsAndSpacingScreen:
        next = print_job::MarginsAndSpacingScreen(job);
        break;
      case Next::kPrint:
        // A page too large for the memory abandons the job at the main menu.
        next = ready_to_print() == RunOutcome::kTooLarge ? Next::kMainMenu : Next::kFileAndPaperScreen;
        break;
      case Next::kMainMenu:
        return;
    }
  }
}

}  // namespace querno
