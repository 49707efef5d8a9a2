// Writes a Pascal program of about N lines for the compiler benchmarks:
//   bench_gen_program LINES vexel|fpc
// "vexel" is the kit's dialect (quoted program name, uses clause, "()" on
// parameterless procedures); "fpc" is the same program for the Free Pascal
// compiler, so both compilers translate the same statements. The shape stays
// within the compiler's fixed tables: at most 40 procedures, a few dozen
// globals, and few enough labels that their 16-bit serials never wrap.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One statement group of the body: assignments with every operator class,
// and now and then a small loop or an if.
int WriteGroup(std::FILE* out, int n) {
  const char* v[] = {"i", "j", "k", "m"};
  const char* a = v[n % 4];
  const char* b = v[(n + 1) % 4];
  const char* c = v[(n + 2) % 4];
  switch (n % 8) {
    case 0:
      std::fprintf(out, "  %s := %s + %s * 3;\n", a, b, c);
      return 1;
    case 1:
      std::fprintf(out, "  %s := (%s - %s) div 7;\n", a, b, c);
      return 1;
    case 2:
      std::fprintf(out, "  %s := %s mod 5 + 1;\n", a, b);
      return 1;
    case 3:
      std::fprintf(out, "  if %s > %s then\n    %s := %s - 1;\n", a, b, a, a);
      return 2;
    case 4:
      std::fprintf(out, "  %s := %s and 255;\n", a, b);
      return 1;
    case 5:
      std::fprintf(out, "  %s := 0;\n  while %s < 3 do\n    %s := %s + 1;\n", a, a, a, a);
      return 3;
    case 6:
      std::fprintf(out, "  %s := %s shl 1;\n", a, c);
      return 1;
    default:
      std::fprintf(out, "  %s := %s + 12345;\n", a, b);
      return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_gen_program LINES vexel|fpc\n");
    return 2;
  }
  const int lines = std::atoi(argv[1]);
  const bool fpc = std::strcmp(argv[2], "fpc") == 0;
  std::FILE* out = stdout;
  const int kProcedures = 40;
  const int per_procedure = lines / (kProcedures + 1);
  if (fpc) {
    std::fprintf(out, "program bench;\nvar i, j, k, m: smallint;\n");
  } else {
    std::fprintf(out, "program 'bench';\nuses vexcon;\nvar i, j, k, m: integer;\n");
  }
  int written = 3;
  int n = 0;
  for (int p = 0; p < kProcedures; ++p) {
    std::fprintf(out, fpc ? "procedure p%d;\nbegin\n" : "procedure p%d();\nbegin\n", p);
    written += 2;
    for (int body = 0; body < per_procedure - 3;) body += WriteGroup(out, n++);
    std::fprintf(out, "end;\n");
    written += per_procedure - 2;
  }
  std::fprintf(out, "begin\n");
  while (written < lines - 1) written += WriteGroup(out, n++);
  for (int p = 0; p < kProcedures; ++p) std::fprintf(out, "  p%d();\n", p);
  std::fprintf(out, fpc ? "end.\n" : "end.\n");
  return 0;
}
