#!/usr/bin/env python3
"""The kit's programs on an emulated TI-92 Plus (and some on an emulated
Voyage 200), screen for screen against vexelrun.

Each case is compiled by the kit for the calculator (vexelpas, a68k,
vlinker --target 92plus or v200), run by vexelrun with --screen, and run on
the emulator under the free calculator system its package ships. The two
screens must agree pixel for pixel; a mismatch prints both as text.

Usage: oracle_test.py KIT [CASE...]
Exit 77 (skipped) names what is missing when the emulator's packages or the
kit's TI-92 Plus target are not there.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import emulator  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP = 77

# The wait for Esc put into a program that would end by itself (in
# assembly, so that a program without `uses tios` takes it too).
HOLD = "asm\nhold_for_esc:\n  jsr tios::ReadKey\n  cmp.w #264,d0\n  bne hold_for_esc\nend;"

# name, source, keys typed into the emulator while it runs (xdotool names),
# the same keys in vexelrun's notation. Every program ends by waiting for a
# key, so that its picture stands until the harness has read it; Esc is that
# key in both runs. A fifth field is a statement put before the program's
# last end.
CASES = [
    ("orlines", "programs/orlines.pas", [], ""),
    ("ortext", "programs/ortext.pas", [], ""),
    ("orarith", "programs/orarith.pas", [], ""),
    # The emulator under Xvfb takes no arrow keys: letters, digits, Enter.
    ("orkeys", "programs/orkeys.pas", ["a", "b", "7", "Return", "z"], "ab7{enter}z"),
    # The kit's own example of keys: letters written, Esc ends.
    ("keys", "../../examples/keys.pas", ["h", "i", "7"], "hi7"),
    # An example that ends by itself holds its picture here until Esc: once a
    # program has ended, the system writes its prompt over the screen.
    ("draw", "../../examples/draw.pas", [], "", HOLD),
    # The console examples: on these calculators vexcon writes on the screen.
    ("hello", "../../examples/hello.pas", [], "", HOLD),
    ("words", "../../examples/words.pas", [], "", HOLD),
    ("loop", "../../examples/loop.pas", [], "", HOLD),
    ("library", "../../examples/library.pas", [], "", HOLD),
    ("macros", "../../examples/macros.pas", [], "", HOLD),
]


def tool(kit, name):
    return os.path.join(kit, "BIN", name)


# Cases run on the emulated Voyage 200 as well: the same program file but
# for its extension, under the system image for that calculator.
V200_CASES = ["ortext", "orkeys"]
EXTENSION = {"92plus": ".9xz", "v200": ".v2z"}


def build(kit, work, name, source, hold="", calculator="92plus"):
    """The program file for the TI-92 Plus, built the way F9 builds it; `hold`
    is a statement put before the program's last end."""
    with open(os.path.join(HERE, source)) as f:
        text = f.read()
    if hold:
        at = text.rindex("end.")
        # After a last statement with or without its semicolon.
        text = text[:at] + ";\n  " + hold + "\n" + text[at:]
    with open(os.path.join(work, name + ".pas"), "w") as f:
        f.write(text)
    env = dict(os.environ, VEXELPAS=kit)
    steps = [[tool(kit, "vexelpas"), name],
             [tool(kit, "a68k"), name + ".asm"],
             [tool(kit, "vlinker"), "--target", calculator, "-vo", name + EXTENSION[calculator], name + ".o"]]
    for step in steps:
        done = subprocess.run(step, cwd=work, env=env, capture_output=True, text=True)
        if done.returncode != 0:
            raise AssertionError(f"{' '.join(step)} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return os.path.join(work, name + EXTENSION[calculator])


def simulated_screen(kit, work, program, keys):
    picture = os.path.join(work, "vexelrun.png")
    done = subprocess.run([tool(kit, "vexelrun"), program, "--quiet", "--keys", keys + "{esc}",
                           "--screen", picture], cwd=work, capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError(f"vexelrun {program} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return emulator.read_png_bits(picture)


def emulated_screen(program, name, keys, expected, calculator):
    with emulator.Emulator(calculator=calculator) as emu:
        emu.send(program)
        emu.run(name)
        for key in keys:
            emu.key(key)
        try:
            bits = emu.wait_for(lambda b: b == expected, "vexelrun's screen", timeout=20)
        except emulator.EmulatorError:
            bits = emu.screenshot()
        emu.key("Escape")
        return bits


def differences(a, b):
    return sum(x != y for ra, rb in zip(a, b) for x, y in zip(ra, rb))


def run_case(kit, case, calculator="92plus"):
    name, source, emu_keys, run_keys = case[:4]
    work = tempfile.mkdtemp(prefix="vexel-oracle-")
    try:
        hold = case[4] if len(case) > 4 else ""
        program = build(kit, work, name, source, hold, calculator)
        expected = simulated_screen(kit, work, program, run_keys)
        started = time.monotonic()
        seen = emulated_screen(program, name, emu_keys, expected, calculator)
        took = time.monotonic() - started
        if seen != expected:
            print(f"FAIL {name} ({calculator}): {differences(seen, expected)} pixels differ\n"
                  f"--- the emulator:\n{emulator.as_text(seen)}\n"
                  f"--- vexelrun:\n{emulator.as_text(expected)}")
            return False
        print(f"ok   {name} ({calculator}, {took:.1f} s on the emulator)")
        return True
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    kit = os.path.abspath(sys.argv[1])
    missing = emulator.missing_packages()
    if missing:
        print("skipped: the emulator oracle needs the packages " + ", ".join(missing) +
              " (tools/deps.sh installs them)")
        return SKIP
    for needed in ("a68k", "vlinker"):
        if not os.access(tool(kit, needed), os.X_OK):
            print(f"skipped: the kit has no {needed}")
            return SKIP
    usage = subprocess.run([tool(kit, "vlinker"), "--help"], capture_output=True, text=True).stdout
    if "92plus" not in usage:
        print("skipped: the kit's vlinker has no TI-92 Plus target (--target 92plus)")
        return SKIP
    usage = subprocess.run([tool(kit, "vlinker"), "--help"], capture_output=True, text=True).stdout
    if "92plus" not in usage:
        print("skipped: the kit's vlinker has no TI-92 Plus target (--target 92plus) yet")
        return SKIP
    chosen = [c for c in CASES if len(sys.argv) == 2 or c[0] in sys.argv[2:]]
    results = [run_case(kit, case) for case in chosen]
    results += [run_case(kit, case, "v200") for case in chosen if case[0] in V200_CASES]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
