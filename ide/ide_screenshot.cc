// Draws the environment without a terminal and saves two PNG pictures for
// the README: the editor on a program, and the screen of its build at the
// pause, both as a user sees them.
//
//   ide_screenshot <kit BIN folder> <program.pas> <editor.png> <build.png>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ide/environment.h"
#include "platform/headless.h"
#include "platform/png.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: ide_screenshot <kit BIN> <program.pas> <editor.png> <build.png>\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  char tmpl[] = "/tmp/vexel_shot_XXXXXX";
  if (source.empty() || ::mkdtemp(tmpl) == nullptr) return 1;
  const std::string dir = tmpl;
  if (::chdir(dir.c_str()) != 0) return 1;
  std::ofstream("hello.pas", std::ios::binary) << source;

  crt::HeadlessBackend keyboard;
  // A few moves into the text, F9, the pause, F10.
  keyboard.PushInput("\x1b[B\x1b[B\x1b[B\x1b[B\x1b[F");
  const std::size_t editor_at = keyboard.pending_keys();  // keys read before the picture
  keyboard.PushInput("\x1b[20~");
  const std::size_t build_at = keyboard.pending_keys();
  keyboard.PushInput(" \x1b[21~");
  const std::size_t total = keyboard.pending_keys();
  bool ok = true;
  keyboard.on_read_key = [&](const crt::TextScreen& s) {
    const std::size_t read = total - keyboard.pending_keys();
    std::string error;
    const char* path = read == editor_at ? argv[3] : read == build_at ? argv[4] : nullptr;
    if (path != nullptr && !screen::WritePng(s, path, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      ok = false;
    }
  };
  crt::TextScreen s(&keyboard);
  ide::Options options;
  options.kit_bin = argv[1];
  ide::Environment environment(s, options);
  const int code = environment.Run({"hello"});
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return ok && code == 0 ? 0 : 1;
}
