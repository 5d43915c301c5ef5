"""Drives the real quorva binary from outside, as a person would.

The program runs under the X server and the accessibility bus that
run_e2e.sh started (DISPLAY, DBUS_SESSION_BUS_ADDRESS). Controls are found
over AT-SPI by their window's title and their own text, and are clicked at
the screen position they report; keys and clicks are real X input events sent
with xdotool. The database is read with the sqlcipher command-line client.

Every step waits for what it needs (a window, a control, a text) instead of
sleeping for a guessed time, and fails with a message naming what it waited for.
"""

import os
import shutil
import signal
import subprocess
import time

import pyatspi
from gi.repository import Atspi, GLib

DB_KEY = "vor&bex"
DEFAULT_TIMEOUT = 15.0


class DriverError(AssertionError):
    pass


class ProgramEnded(DriverError):
    """The program is gone: nothing on its screen can come any more."""


def log(message):
    print(f"[{time.strftime('%H:%M:%S')}] {message}", flush=True)


class _Tee:
    def __init__(self, stream, copy):
        self.stream = stream
        self.copy = copy

    def write(self, text):
        self.stream.write(text)
        self.copy.write(text)
        self.copy.flush()

    def flush(self):
        self.stream.flush()
        self.copy.flush()


def keepLog(path):
    """Everything printed from now on also goes to a file among the artefacts."""
    import sys

    copy = open(path, "a", encoding="utf-8")
    sys.stdout = _Tee(sys.stdout, copy)
    sys.stderr = _Tee(sys.stderr, copy)


def pumpEvents():
    """Delivers the accessibility events that arrived meanwhile."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def waitFor(what, probe, timeout=DEFAULT_TIMEOUT, interval=0.1):
    """Calls probe() until it returns something true; returns that value."""
    started = time.monotonic()
    deadline = started + timeout
    last_error = None
    while True:
        pumpEvents()
        try:
            value = probe()
            if value:
                waited = time.monotonic() - started
                if waited > 2:
                    log(f"waited {waited:.1f} s for {what}")
                return value
        except ProgramEnded:
            raise
        except Exception as error:  # the tree changes under our feet while windows open
            last_error = error
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise DriverError(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)


# Accessibility tree --------------------------------------------------------


def _fresh(acc):
    # Names of labels change all the time (status line, rolling names): never
    # trust the library's cache.
    try:
        Atspi.Accessible.clear_cache(acc)
    except Exception:
        pass
    return acc


def _children(acc):
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield child


def _descendants(acc, depth=0, max_depth=40, leaves=()):
    """acc and everything below it; objects whose role is in `leaves` are not entered."""
    yield acc
    if depth >= max_depth or acc.getRoleName() in leaves:
        return
    for child in _children(acc):
        yield from _descendants(child, depth + 1, max_depth, leaves)


def _showing(acc):
    states = acc.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def _extents(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def _centre(acc):
    x, y, w, h = _extents(acc)
    if w <= 0 or h <= 0:
        raise DriverError(f"{acc.getRoleName()} '{acc.name}' has no area on the screen")
    return x + w // 2, y + h // 2


class Control:
    """One accessible object found on the screen, with its role and text."""

    def __init__(self, acc):
        self.acc = acc

    @property
    def name(self):
        return _fresh(self.acc).name

    @property
    def role(self):
        return self.acc.getRoleName()

    def extents(self):
        return _extents(self.acc)

    def centre(self):
        return _centre(self.acc)

    def enabled(self):
        return self.acc.getState().contains(pyatspi.STATE_ENABLED)

    def __repr__(self):
        return f"<{self.role} '{self.name}'>"


# The driver ------------------------------------------------------------------


class Driver:
    def __init__(self, program_dir, artifacts_dir):
        self.program_dir = program_dir
        self.artifacts_dir = artifacts_dir
        self.db_path = os.path.join(program_dir, "Data", "Data.dll")
        self.process = None
        self.pid_file = os.environ.get("QUORVA_E2E_PID_FILE")
        self.shot_count = 0
        self.output = None
        self.popup = None  # the pop-up menu on the screen, if any
        os.makedirs(artifacts_dir, exist_ok=True)
        # Pop-up menus are no children of the application in the tree: they
        # are announced by events only.
        pyatspi.Registry.registerEventListener(
            self._on_event, "object:state-changed:showing", "object:state-changed:focused")

    def _on_event(self, event):
        try:
            role = event.source.getRoleName()
        except Exception:
            return
        if event.type == "object:state-changed:showing" and role == "popup menu":
            self.popup = event.source if event.detail1 else None
        elif event.type == "object:state-changed:focused" and role == "menu item" and event.detail1:
            self.popup = event.source.parent

    # Program -----------------------------------------------------------------

    def startProgram(self):
        """Starts the program and waits until its draw screen is on the screen."""
        if self.process is not None:
            raise DriverError("the program is already running")
        env = dict(os.environ)
        env["QT_QPA_PLATFORM"] = "xcb"
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["QT_ACCESSIBILITY"] = "1"
        env.setdefault("QT_LOGGING_RULES", "qt.multimedia*=false")
        self.output = open(os.path.join(self.artifacts_dir, "program-output.txt"), "a")
        self.output.write(f"--- start at {time.strftime('%H:%M:%S')}\n")
        self.output.flush()
        self.process = subprocess.Popen(
            [os.path.join(self.program_dir, "quorva")],
            cwd="/",  # the program must find its data beside itself, not in the working folder
            env=env,
            stdin=subprocess.DEVNULL,
            stdout=self.output,
            stderr=subprocess.STDOUT,
        )
        if self.pid_file:
            with open(self.pid_file, "w") as f:
                f.write(str(self.process.pid))
        log(f"started quorva (pid {self.process.pid})")
        self.mainWindow()  # waits for the draw screen
        self.waitForLabel(self.mainWindowTitle(), "请按空格键开始抽奖")
        return self.process

    def mainWindowTitle(self):
        return "Quorva抽奖软件 V20160406"

    def programRunning(self):
        return self.process is not None and self.process.poll() is None

    def waitForExit(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end by itself; returns its exit code."""
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise DriverError(f"the program did not end within {timeout:.0f} s")
        log(f"quorva ended with exit code {code}")
        self._forget_process()
        return code

    def stopProgram(self):
        """Ends the program if it still runs (clean-up path, not a user action)."""
        if self.process is None:
            return
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._forget_process()

    def _forget_process(self):
        self.process = None
        if self.output:
            self.output.close()
            self.output = None
        if self.pid_file and os.path.exists(self.pid_file):
            os.remove(self.pid_file)

    def _app(self):
        if not self.programRunning():
            code = self.process.returncode if self.process else None
            raise ProgramEnded(f"the program is not running (exit code {code})")
        desktop = pyatspi.Registry.getDesktop(0)
        for app in _children(desktop):
            try:
                if app.get_process_id() == self.process.pid:
                    return _fresh(app)
            except Exception:
                continue
        return None

    # Windows and controls ----------------------------------------------------

    def _windows(self):
        app = self._app()
        if app is None:
            return []
        return [w for w in _children(app) if _showing(w)]

    def windowTitles(self):
        return [w.name for w in self._windows()]

    def findWindow(self, title):
        for w in self._windows():
            if w.name == title:
                return w
        return None

    def window(self, title, timeout=DEFAULT_TIMEOUT):
        """Waits for a shown window with this title."""
        try:
            return Control(waitFor(f"window '{title}'", lambda: self.findWindow(title), timeout))
        except DriverError as error:
            shown = self.windowTitles() if self.programRunning() else "the program has ended"
            raise DriverError(f"{error}; shown: {shown}") from None

    def mainWindow(self):
        return self.window(self.mainWindowTitle(), timeout=30)

    def waitWindowGone(self, title, timeout=DEFAULT_TIMEOUT):
        waitFor(f"window '{title}' to close", lambda: self.findWindow(title) is None, timeout)

    def controls(self, window_title, role=None, name=None):
        w = self.findWindow(window_title)
        if w is None:
            return []
        found = []
        # Grid cells are reached through the grid's table interface, not one by one.
        for acc in _descendants(w, leaves=("table",)):
            if acc is w:
                continue
            if role is not None and acc.getRoleName() != role:
                continue
            if name is not None and _fresh(acc).name != name:
                continue
            if _showing(acc):
                found.append(Control(acc))
        return found

    def control(self, window_title, role, name, timeout=DEFAULT_TIMEOUT):
        def probe():
            found = self.controls(window_title, role, name)
            return found[0] if found else None

        return waitFor(f"{role} '{name}' in window '{window_title}'", probe, timeout)

    def labelTexts(self, window_title):
        return [c.name for c in self.controls(window_title, "label")]

    def waitForLabel(self, window_title, text, timeout=DEFAULT_TIMEOUT):
        """Waits for a label whose text is exactly `text`."""
        return self.control(window_title, "label", text, timeout)

    def _rightOf(self, window_title, caption, roles):
        """The nearest shown control of one of `roles` right of a caption, on its row.

        The caption is a label or a check box with exactly this text.
        """
        found = self.controls(window_title, "label", caption) or self.controls(
            window_title, "check box", caption)
        if not found:
            return None
        cx, cy, cw, ch = found[0].extents()
        middle = cy + ch // 2
        best = None
        for role in roles:
            for c in self.controls(window_title, role):
                x, y, w, h = c.extents()
                if x >= cx + cw - 2 and y <= middle <= y + h and (best is None or x < best[0]):
                    best = (x, c)
        return best[1] if best else None

    def fieldBeside(self, window_title, caption, roles=("text", "combo box", "spin button")):
        """The input control beside a caption ("奖项名称:" -> its edit box)."""
        return waitFor(f"the field beside '{caption}' in '{window_title}'",
                       lambda: self._rightOf(window_title, caption, roles))

    def labelBeside(self, window_title, caption):
        """The text shown beside a caption (a counter, an explanation)."""
        return waitFor(f"the text beside '{caption}' in '{window_title}'",
                       lambda: self._rightOf(window_title, caption, ("label",))).name

    def fieldText(self, control):
        text = _fresh(control.acc).queryText()
        return text.getText(0, text.characterCount)

    def setField(self, window_title, label_text, value, attempts=3):
        """Clicks the field beside a caption, replaces its text by typing, and checks it."""
        field = self.fieldBeside(window_title, label_text, roles=("text",))
        for _ in range(attempts):
            self.click(field)
            # Backspace from the end: number boxes refuse Ctrl+A like every other shortcut.
            self.pressKey("End", *["BackSpace"] * len(self.fieldText(field)))
            if value:
                self.typeText(value)
            try:
                waitFor(f"'{label_text}' to read '{value}'",
                        lambda: self.fieldText(field) == value, timeout=3)
                return field
            except DriverError:
                log(f"'{label_text}' reads '{self.fieldText(field)}' instead of '{value}': typing again")
        raise DriverError(f"could not type '{value}' into '{label_text}' of '{window_title}'")

    def chooseComboItem(self, combo, item_text):
        """Opens a drop-down list and clicks one of its entries."""
        self.click(combo)

        def entry():
            for acc in _descendants(_fresh(combo.acc)):
                if acc.getRoleName() == "list item" and _fresh(acc).name == item_text:
                    x, y, w, h = _extents(acc)
                    if w > 0 and h > 0 and _showing(acc):
                        return Control(acc)
            return None

        item = waitFor(f"entry '{item_text}' of the drop-down list", entry)
        log(f"choose '{item_text}'")
        self.click(item)
        waitFor(f"the drop-down list to show '{item_text}'", lambda: combo.name == item_text)

    def checkBox(self, window_title, text, checked):
        """Clicks a check box if its state differs from `checked`."""
        box = self.control(window_title, "check box", text)
        is_checked = lambda: box.acc.getState().contains(pyatspi.STATE_CHECKED)
        if is_checked() != checked:
            log(f"{'tick' if checked else 'untick'} '{text}'")
            self.click(box)
            waitFor(f"'{text}' to be {'ticked' if checked else 'unticked'}",
                    lambda: is_checked() == checked)
        return box

    # Grids -----------------------------------------------------------------

    def grid(self, window_title, index=0):
        tables = waitFor(f"a grid in '{window_title}'", lambda: self.controls(window_title, "table"))
        return tables[index]

    def gridColumn(self, grid, caption):
        table = _fresh(grid.acc).queryTable()
        for c in range(table.nColumns):
            if table.getColumnDescription(c) == caption:
                return c
        raise DriverError(f"the grid has no column '{caption}'")

    def gridRowCount(self, grid):
        return _fresh(grid.acc).queryTable().nRows

    def gridCell(self, grid, row, caption):
        table = _fresh(grid.acc).queryTable()
        return Control(table.getAccessibleAt(row, self.gridColumn(grid, caption)))

    def gridColumnTexts(self, grid, caption):
        table = _fresh(grid.acc).queryTable()
        column = self.gridColumn(grid, caption)
        return [_fresh(table.getAccessibleAt(r, column)).name for r in range(table.nRows)]

    def groupTitle(self, window_title, starts_with):
        """The caption of a group box (a panel) that starts with the given text."""
        for panel in self.controls(window_title, "panel"):
            name = panel.name
            if name and name.startswith(starts_with):
                return name
        return None

    # Input -----------------------------------------------------------------

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], check=True)

    def clickAt(self, x, y, button=1):
        # One command: the server takes the move before the click. (--sync would
        # wait for a motion that never comes when the pointer is there already.)
        self.xdotool("mousemove", x, y, "click", button)

    def click(self, control, button=1):
        x, y = control.centre()
        self.clickAt(x, y, button)

    def clickButton(self, window_title, text, timeout=DEFAULT_TIMEOUT):
        """Clicks the push button with this caption in the window with this title."""
        button = self.control(window_title, "push button", text, timeout)
        waitFor(f"button '{text}' to be enabled", button.enabled, timeout)
        log(f"click '{text}' in '{window_title}'")
        self.click(button)
        return button

    def typeText(self, text):
        """Types text as key presses into the focused control."""
        self.xdotool("type", "--delay", 50, "--", text)

    def pasteText(self, text):
        """Puts text on the clipboard and pastes it into the focused control (Ctrl+V)."""
        owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet"],
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
            owner.stdin.write(text.encode("utf-8"))
            owner.stdin.close()
            # xclip owns the clipboard once it has read its input.
            waitFor("the clipboard", lambda: subprocess.run(
                ["xclip", "-selection", "clipboard", "-o"], capture_output=True,
                timeout=5).stdout == text.encode("utf-8"), timeout=5)
            self.pressKey("ctrl+v")
            time.sleep(0.3)  # the program asks the owner for the text
        finally:
            owner.terminate()
            owner.wait()

    def pressKey(self, *keys):
        """Presses keys by their X names (space, Return, Escape, ctrl+a...)."""
        if keys:
            self.xdotool("key", "--delay", 40, *keys)

    def focusWindow(self, window_title):
        """Gives a window the keyboard focus by clicking an inert spot of it."""
        x, y, _, _ = self.window(window_title).extents()
        self.clickAt(x + 5, y + 5)

    # Menu -----------------------------------------------------------------

    def openMenu(self, item_text, timeout=DEFAULT_TIMEOUT):
        """Right-clicks the draw screen and chooses the menu item with this text."""
        x, y, w, h = self.window(self.mainWindowTitle()).extents()
        pumpEvents()
        self.popup = None
        # The left part of the screen, a third down, shows only the background picture.
        self.clickAt(x + w // 8, y + h // 3, button=3)
        try:
            waitFor("the pop-up menu", lambda: self.popup is not None, timeout=3)
        except DriverError:
            self.pressKey("Down")  # highlighting an item announces the menu too
            waitFor("the pop-up menu", lambda: self.popup is not None, timeout)
        try:
            item = waitFor(f"menu item '{item_text}'", lambda: self._menu_item(item_text), timeout)
        except DriverError as error:
            raise DriverError(f"{error}; the menu has {self.menuItems()}") from None
        if not item.enabled():
            raise DriverError(f"menu item '{item_text}' is disabled")
        log(f"menu '{item_text}'")
        self.click(item)
        waitFor("the menu to close", lambda: self.popup is None or not _showing(self.popup), timeout)
        self.popup = None

    def menuItems(self):
        """Texts of the items of the pop-up menu on the screen."""
        if self.popup is None:
            return []
        return [_fresh(c).name for c in _children(self.popup) if c.getRoleName() == "menu item"]

    def _menu_item(self, text):
        if self.popup is None:
            return None
        wanted = text.replace("&", "").strip()
        for acc in _children(_fresh(self.popup)):
            if acc.getRoleName() == "menu item" and _fresh(acc).name.replace("&", "").strip() == wanted:
                return Control(acc)
        return None

    # Message boxes -------------------------------------------------------

    def answerMessage(self, caption, text, button, timeout=DEFAULT_TIMEOUT):
        """Waits for a message box with this caption and text and presses a button."""
        box = self.window(caption, timeout)
        shown = [c.name for c in self.controls(caption, "label")]
        if text not in shown:
            raise DriverError(f"message box '{caption}' says {shown}, expected '{text}'")
        log(f"answer '{button}' to '{text}'")
        self.clickButton(caption, button)
        self.waitWindowGone(caption)
        return box

    # Database -------------------------------------------------------------

    def sql(self, query):
        """Runs one query with the sqlcipher client; returns rows as lists of texts."""
        if not query.rstrip().endswith(";"):
            query = query.rstrip() + ";"
        script = f"PRAGMA key = '{DB_KEY}';\n.mode list\n.separator \"\\t\"\n{query}\n"
        result = subprocess.run(
            ["sqlcipher", "-batch", self.db_path],
            input=script.encode("utf-8"),
            capture_output=True,
            timeout=30,
        )
        out = result.stdout.decode("utf-8")
        err = result.stderr.decode("utf-8").strip()
        if result.returncode != 0 or err:
            raise DriverError(f"sqlcipher failed on {query!r}: {err or result.returncode}")
        lines = [line for line in out.split("\n") if line != ""]
        # PRAGMA key answers "ok" on newer clients; it is no row of the query.
        if lines and lines[0] == "ok":
            lines = lines[1:]
        return [line.split("\t") for line in lines]

    def sqlValue(self, query):
        rows = self.sql(query)
        if len(rows) != 1 or len(rows[0]) != 1:
            raise DriverError(f"{query!r} gave {rows}, expected one value")
        return rows[0][0]

    # Screenshots -----------------------------------------------------------

    def screenshot(self, name):
        """Saves the whole screen as <artifacts>/NN-name.png."""
        self.shot_count += 1
        path = os.path.join(self.artifacts_dir, f"{self.shot_count:02d}-{name}.png")
        subprocess.run(["import", "-window", "root", path], check=True)
        log(f"screenshot {os.path.basename(path)}")
        return path


def copyProgram(binary, data_source, program_dir):
    """Lays out a scratch program folder: the binary and its Data folder, no database."""
    os.makedirs(program_dir, exist_ok=True)
    shutil.copy2(binary, os.path.join(program_dir, "quorva"))
    target = os.path.join(program_dir, "Data")
    shutil.copytree(data_source, target)
    for leftover in ("Data.dll", "Config.ini"):
        path = os.path.join(target, leftover)
        if os.path.exists(path):
            os.remove(path)
