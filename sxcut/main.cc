/*
 * Runs the header cutter on the command line, turning an input/output failure into an exit code
 * after flushing pending messages.
 */
#include "platform/console.h"
#include "platform/dos.h"
#include "sxcut/sxcut.h"

int main(int argc, char** argv) {
  crt::Console& console = crt::Console::Standard();
  int code;
  try {
    code = sxcut::CutHeaders(std::vector<std::string>(argv + 1, argv + argc), console);
  } catch (const dos::IoError& error) {
    console.Flush();
    code = dos::ReportIoError(error);
  }
  return dos::CloseStandardOutput(code);
}
