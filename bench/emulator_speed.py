#!/usr/bin/env python3
"""The emulator's speed against vexelrun's: one stand-alone program for the
TI-92 Plus, a counted loop of known length, run on the emulator (from the
Enter that starts it to the first screenshot that shows its end) and by
vexelrun (its whole run), each as 68000 instructions per second.

Usage: emulator_speed.py KIT   (BENCH_TINY=1: a short loop)
Prints one benchmark row, or nothing when the emulator's packages are
missing.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "oracle"))
import emulator  # noqa: E402

# 10000 dbra a pass, one move and one dbra around them.
INNER = 10000


def source(passes):
    return f"""program 'orspeed';
uses tios;
begin
  tios::ClrScr();
asm
  move.w #{passes - 1},d0
speed_pass:
  move.w #{INNER - 1},d1
speed_inner:
  dbra d1,speed_inner
  dbra d0,speed_pass
end;
  tios::Line(0, 0, 239, 127, 1);
  repeat until tios::ReadKey() = tios::KeyEsc;
end.
"""


def instructions(passes):
    return 1 + passes * (INNER + 2)


def build(kit, work, name, passes):
    with open(os.path.join(work, name + ".pas"), "w") as f:
        f.write(source(passes).replace("orspeed", name))
    env = dict(os.environ, VEXELPAS=kit)
    for step in ([os.path.join(kit, "BIN", "vexelpas"), name], [os.path.join(kit, "BIN", "a68k"), name + ".asm"],
                 [os.path.join(kit, "BIN", "vlinker"), "--target", "92plus", "-o", name + ".9xz", name + ".o"]):
        subprocess.run(step, cwd=work, env=env, check=True, capture_output=True)
    return os.path.join(work, name + ".9xz")


def on_emulator(program, name):
    with emulator.Emulator() as emu:
        emu.send(program)
        emu.type_text(name)
        started = time.monotonic()
        emu.key("Return")
        emu.wait_for(lambda bits: bits[127][239] == 1 and bits[64][120] == 1, "the end of the loop", timeout=120)
        took = time.monotonic() - started
        emu.key("Escape")
        return took


def on_vexelrun(kit, program):
    started = time.monotonic()
    subprocess.run([os.path.join(kit, "BIN", "vexelrun"), program, "--quiet", "--keys", "{esc}"], check=True,
                   capture_output=True)
    return time.monotonic() - started


def main():
    kit = os.path.abspath(sys.argv[1])
    if emulator.missing_packages():
        return 0
    tiny = bool(os.environ.get("BENCH_TINY"))
    emu_passes, run_passes = (5, 20) if tiny else (300, 20000)
    work = tempfile.mkdtemp(prefix="vexel-speed-")
    try:
        emu_seconds = on_emulator(build(kit, work, "orspeed", emu_passes), "orspeed")
        run_seconds = on_vexelrun(kit, build(kit, work, "orfast", run_passes))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    emu_ips = instructions(emu_passes) / emu_seconds
    run_ips = instructions(run_passes) / run_seconds
    print(f"vexelrun vs the emulator (TI-92 Plus), 68000 instructions a second\t{run_ips / 1e6:.1f} M/s\t"
          f"{emu_ips / 1e6:.2f} M/s\t{run_ips / emu_ips:.1f}\t>= 1")
    return 0


if __name__ == "__main__":
    sys.exit(main())
