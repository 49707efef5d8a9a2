#!/usr/bin/env bash
# Compiles one corpus with two vexelpas binaries and compares everything
# they give: the .asm bytes, the console output and the exit code. A change
# made for speed must leave all three alone, for good and erroneous
# programs alike.
#
# Usage: compare_compilers.sh OLD NEW [BUILD] [COUNT]
#   BUILD (default build) holds the kit root (BUILD/kit) and the program
#   generator; COUNT (default 400) random programs are generated, about a
#   quarter of them damaged on purpose so that they fail.
# Not part of `make test`: it takes a while and needs two binaries.
set -euo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
build=$(realpath "${3:-build}")
count=${4:-400}
repo=$(cd "$(dirname "$0")/.." && pwd)
kit=$build/kit
work=$(mktemp -d)
[ -z "${KEEP:-}" ] || echo "work folder: $work"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
mkdir -p "$work/corpus"

# Generated benchmark programs of several sizes.
for n in 50 1000 4000 16000; do "$build/bench/bench_gen_program" "$n" vexel > "$work/corpus/gen$n.pas"; done
# Every program the repository holds.
i=0
while IFS= read -r f; do
  cp "$f" "$work/corpus/repo$i.pas"
  i=$((i + 1))
done < <(find "$repo/tests" "$repo/examples" -name '*.pas' | sort)
# The expression fuzzer's seeds, each as the right side of an assignment.
for f in "$repo"/fuzz/corpus/expression/*; do
  [ -f "$f" ] || continue
  b=$(basename "$f")
  { printf "program 'seed';\nuses vexcon;\nvar i: integer; l: longint; x: real; p: pointer;\n"
    printf "  a: array[1..3] of word; m: array[1..2,1..3] of real; s: array[0..9] of char;\n"
    printf "  r: record\n    f: integer;\n  end;\nbegin\n"
    if grep -q ':=' "$f"; then cat "$f"; else printf 'i:='; cat "$f"; fi
    printf ";\nend.\n"; } > "$work/corpus/seed_$b.pas"
done

# Random programs: every operator, brackets, reals, hexadecimal literals,
# arrays, records, pointers, library calls and control statements; some
# with a character dropped, doubled or changed.
python3 - "$work/corpus" "$count" "$repo/tests/expressions/run_test.cc" <<'PY'
import random, re, sys
out, count, cases = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rng = random.Random(11)
known = re.findall(r'\{"((?:[^"\\]|\\.)*)",\s*"((?:[^"\\]|\\.)*)",\s*\'(.)\'', open(cases).read())
ints = ["a", "b", "c", "d", "e", "t"]
longs = ["l", "m", "n"]
words = ["w"]
reals = ["x", "y"]
ops = ["+", "-", "*", "/", " div ", " mod ", " shl ", " shr ", " and ", " or ", " xor ", " rol ", " ror ",
       "=", "<>", "<", ">", "<=", ">="]
real_ops = ["+", "-", "*", "/", "=", "<>", "<", ">", "<=", ">="]
def literal(real=False):
    k = rng.randrange(6)
    if k == 3 and not real: k = 5
    if k == 0: return str(rng.randrange(0, 40))
    if k == 1: return str(rng.choice([32767, 32768, 65535, 70000, -5, 2147483647, 100000]))
    if k == 2: return "$" + "".join(rng.choice("0123456789abcdefABCDEF") for _ in range(rng.randrange(1, 9)))
    if k == 3: return rng.choice(["0.5", "2.5", "1.5e3", "6.0E+0000", "1.0e-2", "3.25"])
    if k == 4: return "-" + str(rng.randrange(1, 9))
    return str(rng.randrange(100, 5000))
def operand(depth, real):
    k = rng.randrange(12)
    if real and k in (6, 7, 10) and rng.randrange(2): k = 3
    if k < 3: return rng.choice(ints + longs + words)
    if k == 3: return rng.choice(reals) if real else rng.choice(ints)
    if k == 4: return literal(real)
    if k == 5: return "arr[%s]" % (rng.choice(["1", "2", "a-5", "c", "(b+4)"]))
    if k == 6: return "mat[%s,%s]" % (rng.choice(["1", "2", "c-3"]), rng.choice(["1", "4", "a-3"]))
    if k == 7: return rng.choice(["rec.f", "rec.g", "la[2]", "ra[1]", "neg[-1]", "ca[2]"])
    if k == 8 and depth < 3: return "(" + expr(depth + 1, real) + ")"
    if k == 9: return rng.choice(["-", "+"]) + rng.choice(ints + (reals if real else []))
    if k == 10: return rng.choice(["ptr^", "@arr", "@a", "vexcon::WriteInt", "ffp68343::ffpifp(l)"])
    return rng.choice(ints)
def expr(depth=0, real=None):
    if real is None: real = rng.randrange(4) == 0
    e = operand(depth, real)
    for _ in range(rng.randrange(0, 4)):
        op = rng.choice(real_ops if real else ops)
        if rng.randrange(3) == 0: op = " " + op.strip() + " "
        if rng.randrange(4) == 0: op = op.upper()
        e += op + operand(depth, real)
    return e
def destination():
    return rng.choice(ints + longs + words + reals + ["arr[2]", "mat[1,c-4]", "rec.f", "rec.g", "la[a-6]",
                                                     "ra[2]", "ptr^", "ca[1]", "d0", "neg[0]"])
def statement(depth=0):
    k = rng.randrange(10)
    if k < 5: return "%s := %s;" % (destination(), expr())
    if k == 5 and depth < 2: return "if %s then\n  %s" % (expr(), statement(depth + 1))
    if k == 6 and depth < 2: return "while %s do\n  %s" % (expr(), statement(depth + 1))
    if k == 7 and depth < 2:
        return "for t := %s to %s do\nbegin\n  %s\nend;" % (literal(), rng.choice(ints), statement(depth + 1))
    if k == 8:
        return rng.choice(["vexcon::WriteInt(%s);", "vexcon::WriteLong(%s);", "vexcon::WriteReal(%s);",
                           "show(%s, 1, 2);"]) % expr()
    return "repeat\n  %s\nuntil %s;" % (statement(depth + 1) if depth < 2 else "a := a + 1;", expr())
header = ("program 'r';\nuses vexcon;\n"
          "var a, b, c, d, e: integer;\n  w: word;\n  l, m, n, p5: longint;\n  x, y: real;\n"
          "  arr: array[1..5] of integer;\n  mat: array[1..3,1..4] of integer;\n"
          "  la: array[0..3] of longint;\n  neg: array[-2..2] of integer;\n  ra: array[1..3] of real;\n"
          "  ca: array[1..4] of char;\n  ptr: pointer;\n  t: integer;\n"
          "  rec: record\n    f: integer;\n    g: longint;\n  end;\n"
          "procedure show(p, q: integer; r: longint);\nbegin\n  p := p + q;\nend;\n")
def program(body):
    return header + "begin\n" + body + "end.\n"
n = 0
def write(text):
    global n
    open("%s/rand%04d.pas" % (out, n), "w").write(text)
    n += 1
for pre, e, kind in known:
    dest = {"i": "t", "l": "l", "r": "x"}[kind]
    write(program(pre.replace("\\n", "\n") + "\n%s := %s;\n" % (dest, e)))
for _ in range(count):
    text = program("".join(statement() + "\n" for _ in range(rng.randrange(1, 12))))
    if rng.randrange(4) == 0:
        p = rng.randrange(len(header), len(text))
        k = rng.randrange(3)
        text = text[:p] + ("" if k == 0 else text[p] * 2 if k == 1 else rng.choice("()[];:=+*$.'x")) + text[p + 1:]
    write(text)
PY

# Compiles every corpus program with one binary in a folder of its own,
# with each option set; keeps .asm, console output and exit code.
run() {
  local bin=$1 dir=$2
  mkdir -p "$dir"
  cp "$work"/corpus/*.pas "$dir/"
  (cd "$dir"
   for f in *.pas; do
     b=${f%.pas}
     for opts in "" "-nfast" "-lines" "-ncomm"; do
       tag=$b${opts// /}
       code=0
       # shellcheck disable=SC2086
       VEXELPAS=$kit "$bin" "$b" $opts > "$tag.out" 2>&1 || code=$?
       echo "$code" > "$tag.rc"
       if [ -f "$b.asm" ]; then mv "$b.asm" "$tag.asm.txt"; fi
       # The table of variables beside the assembly is no part of its bytes.
       rm -f "$b.vtab"
     done
   done)
}
run "$old" "$work/old"
run "$new" "$work/new"
programs=$(ls "$work"/corpus/*.pas | wc -l)
failed=$(ls "$work"/old/*.rc | xargs grep -L '^0$' | wc -l)
rm -f "$work"/old/*.pas "$work"/new/*.pas
if diff -r "$work/old" "$work/new" > "$work/diff.txt"; then
  echo "same output: $programs programs, 4 option sets each, $failed compilations ending in an error"
else
  head -40 "$work/diff.txt"
  echo "DIFFERENT output (see above)"
  exit 1
fi
