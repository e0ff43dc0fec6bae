"""Shared machinery of the end-to-end tests.

Each test is one script run by CTest as `python3 <script> <path of Brelvo1_0>`. It gets a
private desktop (an Xvfb server on a free display, a D-Bus session with the accessibility
bus, and Openbox, which gives the windows a frame and closes them on Alt+F4), copies the
built program into a fresh folder, starts it under a Russian locale and drives it with
xdotool as a person would: typed text, keys, mouse clicks. What the windows show is read
back through AT-SPI; what the program writes is compared byte for byte with what the
file formats say it must be.

Everything a test starts is stopped when it ends, also when it fails or is killed by
CTest's timeout: each process runs in a process group of its own, and every process that
inherited the desktop's environment (the bus activates services of its own) is swept up
by a marker in that environment.
"""

import datetime
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import uuid

PROGRAM_NAME = "Brelvo1_0"
# The program names its message windows after its file, cut at the first dot.
APP_TITLE = "Brelvo1_0"
MAIN_TITLE = "Каталог дисков"
EXPORT_TITLE = "Экспорт базы"
ABOUT_TITLE = "О программе"
FIND_TITLE = "Поиск"
LENT_TITLE = "Отданные диски"
# The open dialog of the import and the import window after it share this title.
IMPORT_TITLE = "Импорт из таблицы"
CATALOG_FILE = "base.txt"
# The catalog as the program read it at start, kept by the first save of each run.
BACKUP_FILE = "base.bak"
EXPORT_FILE = "База фильмов.htm"
# The entry fields are named after the labels above them; the lead actor's combo box is
# named after its text instead, and is looked up by its role.
NAME_LABEL = "Название фильма:"
ACTOR_LABEL = "В главной роли:"
NOTE_LABEL = "Примечание:"
DATE_LABEL = "Последнее изменение:"
COUNT_LABEL = "Количество дисков:"
OUT_LABEL = "Отдал (кому):"
DATE_GIVEN_LABEL = "Дата:"
FIELD_LABELS = (NAME_LABEL, NOTE_LABEL, DATE_LABEL, COUNT_LABEL, OUT_LABEL, DATE_GIVEN_LABEL)
FILM_LIST_HEADER = ("   №", "         Название фильма")

NO_CATALOG_MESSAGE = 'Нет файла базы "base.txt" в папке программы. Список пуст.'
EMPTY_NAME_MESSAGE = "Введите хоть какое-нибудь название фильма"

# Generous: a sanitizer build starts, paints and writes several times slower, and every
# wait below polls, so a passing step never waits longer than it needs.
WAIT = 45.0
POLL = 0.05

SCREEN = (1024, 768)

ASAN_SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "asan.supp")

# Variables of the calling shell that would send the program to another display, bus,
# platform or locale, or change its scaling; the desktop sets its own.
_DROPPED_ENV = {
    "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
    "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP",
    "DESKTOP_SESSION", "QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE",
    "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
    "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "QT_ACCESSIBILITY",
    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "LANG", "LANGUAGE", "LC_ALL",
}


class E2EFailure(AssertionError):
    pass


class ProgramEnded(E2EFailure):
    """The program is gone: no wait can succeed any more."""


def wait_for(what, probe, timeout=WAIT, interval=POLL):
    """Polls probe() until it returns something true and returns that. Errors raised by
    the probe while the state is still changing (a window half gone, a file being
    replaced) count as "not yet"; the last one is reported on timeout."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except ProgramEnded:
            raise
        except Exception as error:  # noqa: BLE001 - any error means "not there yet"
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error!r})" if last_error else ""
            raise E2EFailure(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)


def check(condition, message):
    if not condition:
        raise E2EFailure(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise E2EFailure(f"{what}:\n  expected {expected!r}\n  actual   {actual!r}")


# --- What the files must hold -------------------------------------------------------------

FIELD_WIDTHS = (4, 35, 3, 35, 10, 50, 20, 8)
EMPTY_DATE_GIVEN = "  .  .  "


def today_text(day=None):
    """Today's date in the Russian short date format, as the program shows and stores it."""
    return (day or datetime.date.today()).strftime("%d.%m.%Y")


class Film:
    """One record as the user typed it. `note` is the note as the program stores it: each
    line of the note field followed by one space."""

    def __init__(self, name, kol="1", rol="", note="", out="", date_given=EMPTY_DATE_GIVEN):
        self.name, self.kol, self.rol = name, kol, rol
        self.note, self.out, self.date_given = note, out, date_given

    def line(self, num, date):
        fields = (str(num), self.name, self.kol, self.rol, date, self.note, self.out,
                  self.date_given)
        for text, width in zip(fields, FIELD_WIDTHS):
            assert len(text) <= width, f"test data {text!r} is wider than {width}"
        text = "".join(value.rjust(width) for value, width in zip(fields, FIELD_WIDTHS))
        assert len(text) == 165
        return text.encode("cp1251") + b"\r\n"


def catalog_bytes(films, date):
    """The catalog file for films numbered 1..N, each last changed on `date`. `films` may
    also hold (film, date) pairs for records changed on another day."""
    out = b""
    for num, item in enumerate(films, start=1):
        film, day = item if isinstance(item, tuple) else (item, date)
        out += film.line(num, day)
    return out


def export_page_bytes(entries, date):
    """The export page for (number, name) entries, dated `date`."""
    lines = [
        "<html>",
        "<head>",
        "<title>База фильмов</title>",
        '<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">',
        "</head>",
        "<body>",
        '<div align="center">',
        "  <h3>На данный момент в базе содержатся следующие фильмы:</h3>",
        "</div>",
        "<blockquote>",
    ]
    lines += ["<p>" + " " * 12 + str(num).rjust(4) + name.rjust(35) + "</p>"
              for num, name in entries]
    lines += ['<div align="right">', date, "</div>", "</blockquote>", "</body>", "</html>"]
    return "".join(line + "\r\n" for line in lines).encode("cp1251")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def describe_difference(actual, expected):
    if actual == expected:
        return "equal"
    a_lines, e_lines = actual.split(b"\n"), expected.split(b"\n")
    for i, (a, e) in enumerate(zip(a_lines, e_lines)):
        if a != e:
            return (f"first difference in line {i + 1}:\n  expected {e!r}\n"
                    f"  actual   {a!r}")
    return (f"expected {len(e_lines)} lines ({len(expected)} bytes), "
            f"got {len(a_lines)} lines ({len(actual)} bytes)")


def check_file(path, expected_for_date, what, started):
    """Compares the file with what it must hold. The date in it is today's date; should the
    test run across midnight, the date at the test's start is accepted as well."""
    wanted = {expected_for_date(today_text(day))
              for day in {started, datetime.date.today()}}
    try:
        actual = read_bytes(path)
    except FileNotFoundError:
        raise E2EFailure(f"{what}: there is no file {path}") from None
    if actual not in wanted:
        raise E2EFailure(f"{what} ({path}) is not as expected: "
                         f"{describe_difference(actual, expected_for_date(today_text()))}")


# --- The desktop ----------------------------------------------------------------------------

_pyatspi = None


def atspi():
    """pyatspi, imported only once this process knows the desktop's bus and display: the
    library connects to the accessibility bus on import."""
    global _pyatspi
    if _pyatspi is None:
        import gi
        gi.require_version("Atspi", "2.0")
        import pyatspi
        from gi.repository import Atspi
        # Always ask the program: nothing here listens for the events that would keep a
        # cache of names, states and children up to date.
        pyatspi.Registry.getDesktop(0).set_cache_mask(Atspi.Cache.NONE)
        _pyatspi = pyatspi
    return _pyatspi


class Desktop:
    """A private X server with a window manager and a session bus with the accessibility
    bus. One per test process (pyatspi connects once per process)."""

    def __init__(self, name):
        self.name = name
        self.started = datetime.date.today()
        self.root = tempfile.mkdtemp(prefix=f"brelvo-e2e-{name}-")
        self.session_id = uuid.uuid4().hex
        self._processes = []
        self._logs = []
        self._folders = 0
        self.env = self._base_env()

    def _base_env(self):
        env = {k: v for k, v in os.environ.items()
               if k not in _DROPPED_ENV and not k.startswith("LC_")}
        home = os.path.join(self.root, "home")
        runtime = os.path.join(self.root, "run")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        env.update({
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "LANG": "C.UTF-8",
            # Marks every process of this desktop, for the sweep at the end.
            "BRELVO_E2E_SESSION": self.session_id,
        })
        return env

    # Processes.

    def spawn(self, label, argv, env=None, cwd=None, stdout=None, pass_fds=()):
        log_path = os.path.join(self.root, f"{label}.log")
        log = open(log_path, "ab")
        self._logs.append((label, log_path))
        process = subprocess.Popen(
            argv, env=env or self.env, cwd=cwd or self.root, stdin=subprocess.DEVNULL,
            stdout=stdout if stdout is not None else log, stderr=log,
            start_new_session=True, pass_fds=pass_fds)
        log.close()
        self._processes.append((label, process))
        return process

    def run(self, argv, timeout=WAIT, check=True):
        """Runs a short command on this desktop and returns its output."""
        result = subprocess.run(argv, env=self.env, cwd=self.root, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=timeout)
        if check and result.returncode != 0:
            raise E2EFailure(f"{' '.join(argv)} failed ({result.returncode}): "
                             f"{result.stderr.decode(errors='replace').strip()}")
        return result.stdout.decode(errors="replace")

    @staticmethod
    def _read_line(process, stream, what):
        deadline = time.monotonic() + WAIT
        data = b""
        while b"\n" not in data:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise E2EFailure(f"timed out waiting for {what}")
            ready, _, _ = select.select([stream], [], [], min(remaining, 0.5))
            if ready:
                chunk = os.read(stream.fileno() if hasattr(stream, "fileno") else stream, 256)
                if not chunk:
                    raise E2EFailure(f"{what}: the process ended (exit {process.poll()})")
                data += chunk
        return data.decode().strip()

    def _start_x(self):
        read_end, write_end = os.pipe()
        try:
            server = self.spawn("xvfb", [
                "Xvfb", "-displayfd", str(write_end),
                "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24", "-dpi", "96",
                "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            number = self._read_line(server, read_end, "Xvfb to report its display")
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.env["DISPLAY"] = f":{number}"

    def _add_cyrillic_keys(self):
        """Gives every Cyrillic letter (and the numero sign) a key of its own, lower case
        plain and upper case with Shift, on keycodes the server leaves unused. Without
        them xdotool rebinds a spare key for each character it types, and a program that
        reads the keyboard map a moment late then loses or repeats a character."""
        import ctypes
        import ctypes.util
        x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_int)]
        x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                               ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        display = x11.XOpenDisplay(self.env["DISPLAY"].encode())
        check(display, f"cannot open the display {self.env['DISPLAY']}")
        try:
            low, high = ctypes.c_int(), ctypes.c_int()
            x11.XDisplayKeycodes(ctypes.c_void_p(display), ctypes.byref(low),
                                 ctypes.byref(high))
            per_key = ctypes.c_int()
            count = high.value - low.value + 1
            symbols = x11.XGetKeyboardMapping(display, low.value, count,
                                              ctypes.byref(per_key))
            # Keys with no symbol at all, then the vendor's media keys (XF86...), which no
            # test presses. The lowest keycode is left alone: some clients treat it as none.
            spare = {0: [], 1: []}
            for k in range(1, count):
                keysyms = [symbols[k * per_key.value + i] for i in range(per_key.value)]
                if all(s == 0 for s in keysyms):
                    spare[0].append(low.value + k)
                elif all(s == 0 or s >= 0x1008FF00 for s in keysyms):
                    spare[1].append(low.value + k)
            x11.XFree(symbols)
            unused = spare[0] + spare[1][::-1]
            # Cyrillic_yu..Cyrillic_hardsign, their capitals, io and the numero sign.
            pairs = [(0x6c0 + i, 0x6e0 + i) for i in range(32)] + [(0x6a3, 0x6b3),
                                                                   (0x6b0, 0x6b0)]
            check(len(unused) >= len(pairs), "too few unused keys for the Cyrillic letters")
            for keycode, pair in zip(unused, pairs):
                x11.XChangeKeyboardMapping(display, keycode, 2, (ctypes.c_ulong * 2)(*pair), 1)
            x11.XSync(ctypes.c_void_p(display), 0)
        finally:
            x11.XCloseDisplay(ctypes.c_void_p(display))

    def _start_bus(self):
        bus = self.spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                  "--print-address=1"], stdout=subprocess.PIPE)
        try:
            address = self._read_line(bus, bus.stdout, "the session bus to report its address")
        finally:
            bus.stdout.close()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _bus_has(self, name):
        reply = self.run(["dbus-send", "--session", "--print-reply",
                          "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus.NameHasOwner", f"string:{name}"], check=False)
        return "boolean true" in reply

    def _start_accessibility(self):
        self.spawn("at-spi", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        wait_for("the accessibility bus", lambda: self._bus_has("org.a11y.Bus"))

    def _start_window_manager(self):
        self.spawn("openbox", ["openbox", "--sm-disable"])
        wait_for("the window manager",
                 lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                 check=False))

    @staticmethod
    def _adopt_orphans():
        """Makes this process the reaper of its orphaned descendants (the services a bus
        activates outlive the launcher that started them), so that the clean-up can wait
        for them instead of leaving them to init."""
        import ctypes
        libc = ctypes.CDLL(None, use_errno=True)
        PR_SET_CHILD_SUBREAPER = 36
        libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)

    @staticmethod
    def _check_locale():
        import locale
        saved = locale.setlocale(locale.LC_TIME)
        try:
            locale.setlocale(locale.LC_TIME, "ru_RU.UTF-8")
        except locale.Error:
            raise E2EFailure("the ru_RU.UTF-8 locale is not installed (./build.sh generates "
                             "it with locale-gen)") from None
        finally:
            locale.setlocale(locale.LC_TIME, saved)

    def __enter__(self):
        try:
            self._check_locale()
            self._adopt_orphans()
            self._start_x()
            self._add_cyrillic_keys()
            self._start_bus()
            self._start_accessibility()
            self._start_window_manager()
            os.environ["DISPLAY"] = self.env["DISPLAY"]
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
            os.environ.pop("AT_SPI_BUS_ADDRESS", None)
            atspi()
        except BaseException:
            self.report_failure()
            self.stop()
            raise
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None:
            self.report_failure()
        self.stop()
        return False

    def today_texts(self):
        """Today's date as the program shows it; should the test run across midnight, the
        date at its start as well."""
        return {today_text(self.started), today_text()}

    def new_folder(self):
        self._folders += 1
        folder = os.path.join(self.root, f"program{self._folders}")
        os.makedirs(folder)
        return folder

    # Input, as a person gives it.

    def key(self, *keys):
        """Presses keys or chords in turn, e.g. key("alt+Cyrillic_ef", "Return")."""
        self.run(["xdotool", "key", "--delay", "60", *keys])

    def type(self, text):
        self.run(["xdotool", "type", "--delay", "40", "--", text])

    def click_at(self, x, y):
        self.run(["xdotool", "mousemove", "--sync", str(x), str(y)])
        self.run(["xdotool", "click", "1"])

    def click(self, accessible):
        """A left click in the middle of a control, found through AT-SPI."""
        x, y, w, h = extents(accessible)
        check(w > 0 and h > 0, f"{describe(accessible)} has no area on the screen")
        self.click_at(x + w // 2, y + h // 2)

    def active_frame(self):
        """The active window's box on the screen with the frame the window manager drew,
        and the size of its client area: ((x, y, width, height), (width, height))."""
        window = self.run(["xdotool", "getactivewindow"]).strip()
        values = {}
        for line in self.run(["xwininfo", "-id", window]).splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
        width, height = int(values["Width"]), int(values["Height"])
        extents = self.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"])
        left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
        return ((x - left, y - top, width + left + right, height + top + bottom),
                (width, height))

    def screenshot(self, path, crop=None):
        argv = ["import", "-window", "root"]
        if crop:
            x, y, w, h = crop
            argv += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
        self.run(argv + [path])

    # Clean-up.

    def report_failure(self):
        """On failure: a screenshot beside the test's working folder, and the logs of every
        process (the program's own output holds a sanitizer's report, if any)."""
        try:
            folder = os.path.join(os.getcwd(), "e2e-failures")
            os.makedirs(folder, exist_ok=True)
            shot = os.path.join(folder, f"{self.name}.png")
            self.screenshot(shot)
            print(f"screenshot of the failure: {shot}", file=sys.stderr)
        except Exception as error:  # noqa: BLE001 - a report must not hide the failure
            print(f"(no screenshot: {error})", file=sys.stderr)
        for label, path in self._logs:
            try:
                text = read_bytes(path).decode(errors="replace").strip()
            except OSError:
                continue
            if text:
                print(f"--- {label} log ---\n{text[-6000:]}", file=sys.stderr)

    @staticmethod
    def _end(process):
        if process.poll() is not None:
            return
        for sig, grace in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
            try:
                os.killpg(process.pid, sig)
            except ProcessLookupError:
                pass
            try:
                process.wait(grace)
                return
            except subprocess.TimeoutExpired:
                continue

    def _sweep(self):
        """Kills what the desktop's processes started outside their groups (services the
        buses activated), found by the marker in their environment."""
        marker = f"BRELVO_E2E_SESSION={self.session_id}".encode()
        for _ in range(10):
            found = False
            for entry in os.listdir("/proc"):
                if not entry.isdigit() or int(entry) == os.getpid():
                    continue
                try:
                    with open(f"/proc/{entry}/environ", "rb") as f:
                        if marker not in f.read().split(b"\0"):
                            continue
                    os.kill(int(entry), signal.SIGKILL)
                    found = True
                except (OSError, ProcessLookupError):
                    continue
            self._reap()
            if not found:
                return
            time.sleep(0.1)

    @staticmethod
    def _reap():
        while True:
            try:
                pid, _ = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                return
            if pid == 0:
                return

    def stop(self):
        for _, process in reversed(self._processes):
            self._end(process)
        self._sweep()
        self._processes.clear()
        # Read-only files and folders made by a test must not stop the clean-up.
        for folder, dirs, files in os.walk(self.root):
            for name in dirs + files:
                try:
                    os.chmod(os.path.join(folder, name), 0o700, follow_symlinks=False)
                except OSError:
                    pass
        shutil.rmtree(self.root, ignore_errors=True)


# --- Reading the windows through AT-SPI ---------------------------------------------------

def describe(accessible):
    try:
        return f"{accessible.getRoleName()} {accessible.name!r}"
    except Exception:  # noqa: BLE001
        return "a vanished object"


def children(accessible):
    return [c for c in (accessible.getChildAtIndex(i) for i in range(accessible.childCount))
            if c is not None]


def walk(accessible, depth=12):
    """The object and everything below it, breadth first."""
    level = [accessible]
    while level and depth >= 0:
        following = []
        for item in level:
            yield item
            following.extend(children(item))
        level = following
        depth -= 1


def find_all(root, role=None, name=None, showing=None):
    pyatspi = atspi()
    found = []
    for item in walk(root):
        if role is not None and item.getRole() != role:
            continue
        if name is not None and item.name != name:
            continue
        if showing is not None and item.getState().contains(pyatspi.STATE_SHOWING) != showing:
            continue
        found.append(item)
    return found


def find_one(root, what, **criteria):
    found = find_all(root, **criteria)
    check(len(found) == 1, f"expected one {what}, found {len(found)}")
    return found[0]


def table_rows(window):
    """The rows of the one table in a window (the lent disks, every match), each a tuple of
    its cells as a screen reader reads them."""
    table = find_one(window, "the table", role=atspi().ROLE_TABLE).queryTable()
    return [tuple(table.getAccessibleAt(r, c).name for c in range(table.nColumns))
            for r in range(table.nRows)]


def extents(accessible):
    pyatspi = atspi()
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


def has_state(accessible, state):
    return accessible.getState().contains(state)


def labels_of(window):
    """The texts a window shows in its labels, in tree order."""
    pyatspi = atspi()
    return [item.name for item in walk(window)
            if item.getRole() == pyatspi.ROLE_LABEL and item.name]


class Program:
    """The program copied into a folder of its own, started and watched on a desktop."""

    def __init__(self, desktop, executable, folder=None):
        self.desktop = desktop
        self.folder = folder or desktop.new_folder()
        self.executable = os.path.join(self.folder, PROGRAM_NAME)
        if not os.path.exists(self.executable):
            shutil.copy2(executable, self.executable)
        self.process = None
        self._application = None
        self._runs = 0

    def path(self, name):
        return os.path.join(self.folder, name)

    def start(self):
        self._runs += 1
        self._application = None
        env = dict(self.desktop.env)
        env.update({
            "LANG": "ru_RU.UTF-8",
            # Qt exposes its widgets on the accessibility bus only when asked to.
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            # For a sanitizer build: reports from system libraries that are not ours.
            "ASAN_OPTIONS": ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                   f"suppressions={ASAN_SUPPRESSIONS}"])),
        })
        # Started from another folder: the program must find its files beside itself.
        self.process = self.desktop.spawn(f"{PROGRAM_NAME}-run{self._runs}",
                                          [self.executable], env=env,
                                          cwd=self.desktop.root)
        return self

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait_exit(self, timeout=WAIT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise E2EFailure(f"the program did not end within {timeout:.0f} s") from None

    def check_still_running(self):
        if not self.running():
            raise ProgramEnded(f"the program ended unexpectedly (exit "
                               f"{self.process.poll() if self.process else None})")

    # The program's objects on the accessibility bus.

    def application(self):
        """The running program's application object on the accessibility bus."""
        self.check_still_running()
        if self._application is None:
            def probe():
                self.check_still_running()
                for app in children(atspi().Registry.getDesktop(0)):
                    try:
                        if app.get_process_id() == self.process.pid:
                            return app
                    except Exception:  # noqa: BLE001 - an application that just left
                        continue
                return None
            self._application = wait_for("the program on the accessibility bus", probe)
        return self._application

    def windows(self):
        """The program's top-level windows that are on the screen."""
        pyatspi = atspi()
        return [w for w in children(self.application())
                if has_state(w, pyatspi.STATE_SHOWING)]

    def wait_window(self, title, active=True, timeout=WAIT):
        """The shown top-level window with this title, once it is there and, by default,
        once it has the keyboard (so that keys typed next reach it)."""
        pyatspi = atspi()

        def probe():
            self.check_still_running()
            for window in self.windows():
                if window.name == title and (not active or
                                             has_state(window, pyatspi.STATE_ACTIVE)):
                    return window
            return None
        return wait_for(f"the window {title!r}" + (" to be active" if active else ""), probe,
                        timeout=timeout)

    def wait_window_gone(self, window_title):
        wait_for(f"the window {window_title!r} to close",
                 lambda: all(w.name != window_title for w in self.windows()))

    def main_window(self):
        return self.wait_window(MAIN_TITLE, active=False)

    def wait_import_window(self):
        """The import window once it has the keyboard: the window titled as the open dialog
        before it, with the button "Добавить"."""
        pyatspi = atspi()

        def probe():
            self.check_still_running()
            for window in self.windows():
                if (window.name == IMPORT_TITLE and has_state(window, pyatspi.STATE_ACTIVE)
                        and find_all(window, role=pyatspi.ROLE_PUSH_BUTTON, name="Добавить")):
                    return window
            return None
        return wait_for("the import window to be active", probe)

    def import_table(self, name, counts):
        """File, Import from a table: the table's name typed into the open dialog, which
        opens in the program's folder, then "Добавить" with Enter once the import window
        counts what it will add (the first line of its counts)."""
        self.wait_window(MAIN_TITLE)
        self.desktop.key("alt+Cyrillic_ef")
        self.wait_menu_item("Импорт из таблицы...")
        self.desktop.key("Cyrillic_i")
        self.wait_window(IMPORT_TITLE)
        self.desktop.type(name)
        self.desktop.key("Return")
        window = self.wait_import_window()
        wait_for(f"the import window to count {counts!r}",
                 lambda: any(label.startswith(counts) for label in labels_of(window)),
                 timeout=5)
        self.desktop.key("Return")
        self.wait_window_gone(IMPORT_TITLE)
        return window

    def wait_message(self, expected_text):
        """A message window of the program (caption: the program's title) showing exactly
        this text; returns it once it has the keyboard."""
        window = self.wait_window(APP_TITLE)
        wait_for(f"the message {expected_text!r}", lambda: expected_text in labels_of(window),
                 timeout=5)
        return window

    def dismiss_message(self, expected_text):
        window = self.wait_message(expected_text)
        self.desktop.key("Return")
        self.wait_window_gone(APP_TITLE)
        return window

    def message_windows(self):
        return [w for w in self.windows() if w.name == APP_TITLE]

    def wait_menu_item(self, caption):
        """Waits until an open menu shows this item, so that its access letter reaches it."""
        pyatspi = atspi()
        wait_for(f"the menu item {caption!r} on the screen",
                 lambda: find_all(self.main_window(), role=pyatspi.ROLE_MENU_ITEM,
                                  name=caption, showing=True))

    def wait_file(self, name, expected_for_date, what):
        """Waits until the file beside the program holds what it must (see check_file)."""
        path = self.path(name)

        def probe():
            check_file(path, expected_for_date, what, self.desktop.started)
            return True
        try:
            wait_for(what, probe)
        except E2EFailure:
            check_file(path, expected_for_date, what, self.desktop.started)

    # The main window's controls.

    def control(self, role, name):
        pyatspi = atspi()
        return find_one(self.main_window(), f"{name!r}",
                        role=getattr(pyatspi, role), name=name)

    def button(self, caption):
        return self.control("ROLE_PUSH_BUTTON", caption)

    def field(self, label):
        """An entry field, found by the label that stands above it."""
        pyatspi = atspi()
        found = [item for item in walk(self.main_window(), depth=3) if item.name == label
                 and item.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_SPIN_BUTTON)]
        check(len(found) == 1, f"expected one field named {label!r}, found {len(found)}")
        return found[0]

    def field_text(self, label):
        return text_of(self.field(label))

    def actor_text(self):
        """The text of the lead-actor field, the editable part of its combo box."""
        combo = find_one(self.main_window(), "lead-actor field", role=atspi().ROLE_COMBO_BOX)
        edit = [c for c in children(combo) if c.getRole() == atspi().ROLE_TEXT]
        check(len(edit) == 1, "the lead-actor field has no editable text")
        return text_of(edit[0])

    def fields(self):
        """What the entry fields show, keyed by the labels above them."""
        shown = {label: self.field_text(label) for label in FIELD_LABELS}
        shown[ACTOR_LABEL] = self.actor_text()
        return shown

    def has_focus(self, label):
        return has_state(self.field(label), atspi().STATE_FOCUSED)

    def is_enabled(self, caption):
        return has_state(self.button(caption), atspi().STATE_SENSITIVE)

    def film_table(self):
        return find_one(self.main_window(), "film list", role=atspi().ROLE_TABLE,
                        showing=True)

    def film_list(self):
        """The film list's rows below its header as (number cell, name cell), the empty
        entry row last."""
        table = self.film_table().queryTable()
        return [(table.getAccessibleAt(r, 0).name, table.getAccessibleAt(r, 1).name)
                for r in range(table.nRows)]

    def film_list_header(self):
        table = self.film_table().queryTable()
        return tuple(table.getColumnHeader(c).name for c in range(table.nColumns))

    def film_cell(self, row, column=1):
        """A cell of the film list; row 1 is the first record, as the program counts."""
        return self.film_table().queryTable().getAccessibleAt(row - 1, column)

    def wait_film_list(self, expected):
        """Waits until the film list shows these rows: (number, name) pairs as the cells
        show them (with their leading space), followed by the empty entry row."""
        wanted = list(expected) + [("", "")]
        try:
            wait_for("the film list to show the expected rows",
                     lambda: self.film_list() == wanted, timeout=10)
        except E2EFailure:
            check_equal(self.film_list(), wanted, "the film list")


def film_rows(names):
    """The film list's rows for these names, numbered from 1, as the program fills its
    cells: a space, then the number or the name."""
    return [(f" {num}", f" {name}") for num, name in enumerate(names, start=1)]


def run(name, scenario, desktop_class=Desktop):
    """Runs one scenario on a desktop of its own: scenario(desktop, executable)."""
    if len(sys.argv) != 2 or not os.path.isfile(sys.argv[1]):
        print(f"usage: {sys.argv[0]} <path of {PROGRAM_NAME}>", file=sys.stderr)
        sys.exit(2)
    executable = os.path.abspath(sys.argv[1])

    # CTest's timeout and Ctrl+C end the test through the clean-up below.
    def interrupted(signum, _frame):
        raise SystemExit(f"stopped by signal {signum}")
    signal.signal(signal.SIGTERM, interrupted)
    signal.signal(signal.SIGHUP, interrupted)

    try:
        with desktop_class(name) as desktop:
            scenario(desktop, executable)
    except E2EFailure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
    except Exception:  # noqa: BLE001
        traceback.print_exc()
        sys.exit(1)
    print(f"{name}: passed")
