"""A TI-92 Plus / Voyage 200 emulator from Debian's packages, driven headless.

The emulator runs the free calculator system its package ships, under an X
server of its own (Xvfb) with a HOME of its own, so that runs never meet each
other or the user's settings. It is driven by key presses (xdotool) and read
by screenshots of the calculator's screen alone, which it writes on Pause.
Every wait polls screenshots until what is expected is there or a time-out
passes; nothing waits a fixed time for the emulator to be ready.
"""

import glob
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import time

WIDTH, HEIGHT = 240, 128
PACKAGES = {"tiemu": "tiemu", "Xvfb": "xvfb", "xdotool": "xdotool", "convert": "imagemagick"}

# The system images in the emulator's package, by calculator: the file for
# the TI-92 Plus ends in 9x.tib, the Voyage 200's in v2.tib.
SYSTEM_GLOB = {"92plus": "/usr/share/tiemu/*/*9x.tib", "v200": "/usr/share/tiemu/*/*v2.tib"}
FLASH_SUFFIX = {"92plus": ".9xu", "v200": ".v2u"}


def at_prompt(bits):
    """The system's shell is up: its status line's rule runs across row 121."""
    return sum(bits[121]) > 200


class EmulatorError(Exception):
    pass


def missing_packages():
    """The Debian packages the emulator needs that are not installed."""
    missing = [pkg for cmd, pkg in PACKAGES.items() if shutil.which(cmd) is None]
    if not missing and not glob.glob(SYSTEM_GLOB["92plus"]):
        missing.append("tiemu (its calculator system image)")
    return missing


def flash_file(tib):
    """The system image with the flash header the emulator's file reader wants.

    The reader compares a header string the bare image does not terminate, so
    the image is wrapped as a flash file of the operating system's type."""
    header = (b"**TIFL**" + bytes([0, 0x51, 0, 0, 1, 1]) + struct.pack("<H", 2005) + bytes([8]) +
              b"basecode" + bytes(23) + bytes([0x88, 0x23]) + bytes(23) + bytes(1) +
              struct.pack("<I", len(tib)))
    assert len(header) == 78
    return header + tib


def read_png_bits(path):
    """A 240x128 screenshot as rows of 0/1 (1 dark)."""
    raw = subprocess.run(["convert", path, "-colorspace", "gray", "-depth", "8", "gray:-"],
                         check=True, capture_output=True).stdout
    pixels = len(raw)
    width = WIDTH if pixels == WIDTH * HEIGHT else int((pixels // HEIGHT))
    if width * HEIGHT != pixels:
        raise EmulatorError(f"{path}: not a {WIDTH}x{HEIGHT} picture ({pixels} pixels)")
    return [[1 if raw[y * width + x] < 128 else 0 for x in range(width)] for y in range(HEIGHT)]


def as_text(bits):
    """A picture as braille text: 2 x 4 pixels a character, 120 x 32."""
    order = [(0, 0, 0x01), (0, 1, 0x02), (0, 2, 0x04), (1, 0, 0x08), (1, 1, 0x10), (1, 2, 0x20),
             (0, 3, 0x40), (1, 3, 0x80)]
    lines = []
    for y in range(0, len(bits), 4):
        line = ""
        for x in range(0, len(bits[0]), 2):
            cell = 0
            for dx, dy, bit in order:
                if y + dy < len(bits) and x + dx < len(bits[0]) and bits[y + dy][x + dx]:
                    cell |= bit
            line += chr(0x2800 + cell)
        lines.append(line)
    return "\n".join(lines)


class Emulator:
    """One emulator process with its X server, folders and screenshots."""

    def __init__(self, calculator="92plus", timeout=60.0):
        self.calculator = calculator
        self.timeout = timeout
        self.folder = tempfile.mkdtemp(prefix="vexel-emu-")
        self.shots = os.path.join(self.folder, "shots")
        self.send_file = os.path.join(self.folder, "send" + (".9xz" if calculator == "92plus" else ".v2z"))
        self.procs = []
        self.display = None
        self.window = None

    # --- start and stop -------------------------------------------------

    def start(self):
        images = glob.glob(SYSTEM_GLOB[self.calculator])
        if not images:
            raise EmulatorError(f"no calculator system image matches {SYSTEM_GLOB[self.calculator]}")
        system = os.path.join(self.folder, "system" + FLASH_SUFFIX[self.calculator])
        with open(images[0], "rb") as f, open(system, "wb") as out:
            out.write(flash_file(f.read()))
        self._write_settings()
        self._start_x()
        env = dict(os.environ, HOME=os.path.join(self.folder, "home"), DISPLAY=self.display)
        log = open(os.path.join(self.folder, "emulator.log"), "wb")
        self.procs.append(subprocess.Popen(["tiemu", "-tib=" + system], env=env, stdout=log,
                                           stderr=subprocess.STDOUT, start_new_session=True))
        self.window = self._wait_for_window()
        self.wait_for_shell()
        return self

    def _write_settings(self):
        home = os.path.join(self.folder, "home", ".tiemu")
        os.makedirs(home)
        os.makedirs(self.shots)
        with open(os.path.join(home, "tiemu.ini"), "w") as f:
            f.write("version=3.04\n"
                    f"qs_file={self.send_file}\nqs_enabled=1\n"
                    "img_format=png\nimg_type=bw\nimg_size=lcd\n"
                    f"screen_folder={self.shots}\nscreen_file=lcd\nscreen_counter=0\n"
                    "RC_END\n")

    def _start_x(self):
        # The X server picks a free display itself and writes its number to
        # the pipe, so that parallel runs never race for one.
        read_end, write_end = os.pipe()
        # A key held while the machine is slow must not repeat: no repeat
        # before a minute has passed.
        proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24",
                                 "-nolisten", "tcp", "-ardelay", "60000"], pass_fds=(write_end,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
        self.procs.append(proc)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + self.timeout
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip().isdigit():
            raise EmulatorError("Xvfb did not start")
        self.display = ":" + number.strip().decode()

    def _xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.display),
                              capture_output=True, text=True)

    def _wait_for_window(self):
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline:
            # The calculator's own window is titled "TiEmu (" and the model.
            found = self._xdotool("search", "--name", r"^TiEmu \(").stdout.split()
            if found:
                return found[0]
            if self.procs[-1].poll() is not None:
                raise EmulatorError("the emulator ended at start: " + self.log_tail())
            time.sleep(0.2)
        raise EmulatorError("the emulator's window did not appear")

    def log_tail(self):
        try:
            with open(os.path.join(self.folder, "emulator.log"), "rb") as f:
                return f.read()[-2000:].decode(errors="replace")
        except OSError:
            return ""

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                os.killpg(proc.pid, signal.SIGTERM)
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(proc.pid, signal.SIGKILL)
                    proc.wait()
        self.procs = []
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        # A start that fails half way has started processes all the same.
        try:
            return self.start()
        except BaseException:
            self.stop()
            raise

    def __exit__(self, *exc):
        self.stop()

    # --- keys -----------------------------------------------------------

    def key(self, name, hold=0.2):
        # Held long enough for the calculator's keyboard scan to see it on
        # a loaded machine; the X server repeats no key (see _start_x).
        self._xdotool("windowfocus", self.window)
        self._xdotool("keydown", name)
        time.sleep(hold)
        self._xdotool("keyup", name)
        time.sleep(0.1)

    def type_text(self, text):
        names = {" ": "space", "\n": "Return"}
        for ch in text:
            self.key(names.get(ch, ch))

    # --- the screen -----------------------------------------------------

    def screenshot(self):
        """Asks for a screenshot and returns it as bits once it is written.

        A key press can reach the emulator twice, or not at all while it is
        busy, so the newest file after the press is taken rather than a
        counted name."""
        before = set(os.listdir(self.shots))
        self.key("Pause")
        deadline = time.monotonic() + self.timeout
        asked = time.monotonic()
        while time.monotonic() < deadline:
            # While the emulator is busy (a transfer) it may miss the key.
            if time.monotonic() - asked > 3:
                self.key("Pause")
                asked = time.monotonic()
            new = sorted(set(os.listdir(self.shots)) - before)
            if new:
                path = os.path.join(self.shots, new[-1])
                try:
                    return read_png_bits(path)
                except (subprocess.CalledProcessError, EmulatorError):
                    pass  # still being written
            time.sleep(0.05)
        raise EmulatorError("no screenshot was written")

    def wait_for(self, condition, what, timeout=None):
        deadline = time.monotonic() + (timeout or self.timeout)
        bits = None
        while time.monotonic() < deadline:
            bits = self.screenshot()
            if condition(bits):
                return bits
        raise EmulatorError(f"timed out waiting for {what}; the screen was:\n" +
                            (as_text(bits) if bits else "(none)"))

    def wait_for_shell(self, timeout=None):
        """Waits until the system's shell takes keys and the link: its
        prompt is drawn and its cursor blinks (two screenshots in a row
        differ in a few pixels only). The prompt is drawn a little before
        the shell is ready; a transfer started then never ends."""
        last = None
        deadline = time.monotonic() + (timeout or self.timeout)
        while time.monotonic() < deadline:
            bits = self.screenshot()
            if last is not None and at_prompt(bits):
                changed = sum(a != b for row, old in zip(bits, last) for a, b in zip(row, old))
                if 0 < changed <= 40:
                    return bits
            last = bits
        raise EmulatorError("the system's shell did not come up; the screen was:\n" +
                            (as_text(last) if last else "(none)"))

    def send(self, program_file):
        """Sends a program file over the emulated link. The emulator takes no
        keys while it sends, so the screenshot after the transfer is only
        written once the transfer is over."""
        shutil.copyfile(program_file, self.send_file)
        self.key("F10")
        self.screenshot()

    def run(self, name):
        """Starts a program by its name at the system's prompt."""
        self.type_text(name + "\n")
