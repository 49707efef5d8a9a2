// vexelpas <name> [-lines] [-nfast] [-ncomm]
#include <string>
#include <vector>

#include "compiler/driver.h"
#include "platform/dos.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const int code = vexelpas::RunVexelpas(args, crt::Console::Standard());
  // The process exits with what the close returns, so it comes after the compiler has finished.
  return dos::CloseStandardOutput(code);
}
