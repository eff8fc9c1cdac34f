"""Runs the real program natively on Wayland, in a private headless sway.

sway will not run as root, so when the tests run as root, sway, the program
and the tools that talk to it (wtype, grim, swaymsg) run as an unprivileged
user, made here when it is missing. Keys go through wtype; the pointer through
the wlr virtual-pointer protocol, spoken over the compositor's socket by
VirtualPointer below; screenshots come from grim.

Where the machine lacks what this needs, Compositor.prerequisites() says
what, and the tests are skipped.
"""

import glob
import io
import json
import os
import pwd
import shutil
import socket
import struct
import subprocess
import tempfile
import time

from PIL import Image

import harness
import model

OUTPUT_SIZE = (1280, 800)
USER = "cobble-wayland"
TOOLS = ("sway", "swaymsg", "wtype", "grim")
PLATFORM_PLUGIN = "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"
BTN_LEFT = 0x110
# Where the pointer waits for screenshots, in canvas pixels: in the window,
# which fills the output, left of and below the canvas.
PARKED = (-60, 700)
# Each wtype run uploads a keymap of its own; a key sent at once can reach
# the program under the previous run's keymap, so every run waits first.
KEY_PAUSE_MS = 150


def prerequisites():
    """What this machine lacks for the Wayland tests, or None."""
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if not glob.glob(PLATFORM_PLUGIN):
        missing.append("qt6-wayland")
    if os.geteuid() == 0 and shutil.which("useradd") is None and not _user_exists():
        missing.append(f"useradd, to make the user {USER} that sway needs (it refuses to run as root)")
    return f"missing: {', '.join(missing)}" if missing else None


def _user_exists():
    try:
        pwd.getpwnam(USER)
        return True
    except KeyError:
        return False


class Compositor:
    """A headless sway with one 1280 x 800 output and no window borders."""

    def __init__(self):
        if os.geteuid() == 0:
            if not _user_exists():
                subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", USER],
                               check=True, timeout=harness.STEP_TIMEOUT)
            entry = pwd.getpwnam(USER)
            self.uid, self.gid = entry.pw_uid, entry.pw_gid
            self.as_user = ["runuser", "-u", USER, "--"]
        else:
            self.uid, self.gid = os.geteuid(), os.getegid()
            self.as_user = []
        self.runtime_dir = tempfile.mkdtemp(prefix="cobble-wayland-")  # 0700, as sway wants
        self.give_to_user(self.runtime_dir)
        config = os.path.join(self.runtime_dir, "config")
        with open(config, "w") as out:
            out.write(f"output HEADLESS-1 resolution {OUTPUT_SIZE[0]}x{OUTPUT_SIZE[1]}\ndefault_border none\n")
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.runtime_dir,
            "XDG_RUNTIME_DIR": self.runtime_dir,
        }
        self.log = open(os.path.join(self.runtime_dir, "sway.log"), "w+b")
        self.process = subprocess.Popen(
            self.as_user + ["env", "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman",
                            *self._env_words(), "sway", "--config", config],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        try:
            self._wait_for_sockets()
        except BaseException:
            self.stop()
            raise

    def give_to_user(self, path):
        """Makes `path`, and everything under it, the unprivileged user's."""
        for folder, _, files in os.walk(path):
            os.chown(folder, self.uid, self.gid)
            for name in files:
                os.chown(os.path.join(folder, name), self.uid, self.gid)

    def _env_words(self):
        return [f"{name}={value}" for name, value in self.env.items()]

    def _wait_for_sockets(self):
        deadline = time.monotonic() + harness.START_TIMEOUT
        while True:
            displays = [path for path in glob.glob(os.path.join(self.runtime_dir, "wayland-*"))
                        if not path.endswith(".lock")]
            ipc = glob.glob(os.path.join(self.runtime_dir, "sway-ipc.*.sock"))
            if displays and ipc:
                break
            if self.process.poll() is not None:
                raise RuntimeError(f"sway exited with {self.process.returncode} at start: {self.log_text()}")
            if time.monotonic() > deadline:
                raise RuntimeError(f"sway made no sockets within {harness.START_TIMEOUT} s: {self.log_text()}")
            time.sleep(0.05)
        self.display_socket = displays[0]
        self.env["WAYLAND_DISPLAY"] = os.path.basename(displays[0])
        self.env["SWAYSOCK"] = ipc[0]

    def log_text(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")[-2000:]

    def run(self, *command, **options):
        """Runs a client as the compositor's user, in its environment."""
        return subprocess.Popen(self.as_user + ["env", *self._env_words(), *command], **options)

    def tool(self, *command):
        """Runs a tool (swaymsg, wtype, grim) to its end; returns its stdout."""
        return harness.tool_output(command, subprocess.run(self.as_user + ["env", *self._env_words(), *command],
                                                           capture_output=True, timeout=harness.STEP_TIMEOUT))

    def windows(self):
        """Every window in sway's tree."""
        found = []
        nodes = [json.loads(self.tool("swaymsg", "-t", "get_tree", "--raw"))]
        while nodes:
            node = nodes.pop()
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                found.append(node)
            nodes += node.get("nodes", []) + node.get("floating_nodes", [])
        return found

    def stop(self):
        harness.stop_process(self.process)
        self.log.close()
        shutil.rmtree(self.runtime_dir, ignore_errors=True)


class VirtualPointer:
    """A pointer device of our own, through the wlr virtual-pointer protocol,
    in the Wayland wire format: each message is its object id, then its size
    in bytes << 16 | its opcode, then its arguments, all in 32-bit words."""

    DISPLAY = 1
    # wl_display requests and events
    SYNC, GET_REGISTRY = 0, 1
    ERROR = 0
    # wl_registry: the bind request, the global event
    BIND, GLOBAL = 0, 0
    MANAGER = "zwlr_virtual_pointer_manager_v1"
    CREATE_VIRTUAL_POINTER = 0
    MOTION_ABSOLUTE, BUTTON, FRAME = 1, 2, 4

    def __init__(self, socket_path, extent):
        self.extent = extent
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.settimeout(harness.STEP_TIMEOUT)
        self.socket.connect(socket_path)
        self.buffer = b""
        self.last_id = self.DISPLAY
        self.globals = {}
        self.registry = self._new_id()
        self._send(self.DISPLAY, self.GET_REGISTRY, self._u32(self.registry))
        self.sync()
        if self.MANAGER not in self.globals:
            raise RuntimeError(f"the compositor offers no {self.MANAGER}")
        manager = self._new_id()
        self._send(self.registry, self.BIND, self._u32(self.globals[self.MANAGER]) + self._string(self.MANAGER)
                   + self._u32(1) + self._u32(manager))
        self.pointer = self._new_id()
        # A null seat: the compositor's default one.
        self._send(manager, self.CREATE_VIRTUAL_POINTER, self._u32(0) + self._u32(self.pointer))
        self.sync()

    @staticmethod
    def _u32(*values):
        return struct.pack(f"<{len(values)}I", *values)

    @classmethod
    def _string(cls, text):
        data = text.encode() + b"\0"
        return cls._u32(len(data)) + data + b"\0" * (-len(data) % 4)

    def _new_id(self):
        self.last_id += 1
        return self.last_id

    def _send(self, object_id, opcode, arguments=b""):
        self.socket.sendall(self._u32(object_id, (8 + len(arguments)) << 16 | opcode) + arguments)

    def _event(self):
        while True:
            if len(self.buffer) >= 8:
                object_id, word = struct.unpack_from("<2I", self.buffer)
                size = word >> 16
                if len(self.buffer) >= size:
                    arguments, self.buffer = self.buffer[8:size], self.buffer[size:]
                    return object_id, word & 0xFFFF, arguments
            chunk = self.socket.recv(4096)
            if not chunk:
                raise RuntimeError("the compositor closed the virtual pointer's connection")
            self.buffer += chunk

    def sync(self):
        """Waits until the compositor has handled every request sent so far."""
        callback = self._new_id()
        self._send(self.DISPLAY, self.SYNC, self._u32(callback))
        while True:
            object_id, opcode, arguments = self._event()
            if object_id == callback:
                return
            if object_id == self.DISPLAY and opcode == self.ERROR:
                failed, code = struct.unpack_from("<2I", arguments)
                length = struct.unpack_from("<I", arguments, 8)[0]
                raise RuntimeError(f"Wayland error {code} on object {failed}: "
                                   f"{arguments[12:12 + length - 1].decode(errors='replace')}")
            if object_id == self.registry and opcode == self.GLOBAL:
                name, length = struct.unpack_from("<2I", arguments)
                interface = arguments[8:8 + length - 1].decode()
                self.globals[interface] = name

    @staticmethod
    def _time():
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def _pointer_event(self, opcode, *values):
        self._send(self.pointer, opcode, self._u32(self._time(), *values))
        self._send(self.pointer, self.FRAME)
        self.sync()

    def move_to(self, x, y):
        self._pointer_event(self.MOTION_ABSOLUTE, x, y, *self.extent)

    def button(self, pressed):
        self._pointer_event(self.BUTTON, BTN_LEFT, 1 if pressed else 0)

    def close(self):
        self.socket.close()


class WaylandSession:
    """The program in its Wayland window, with the same input and output
    calls as harness.Session. Positions are canvas pixels."""

    def __init__(self, compositor, installation):
        self.compositor = compositor
        self.installation = installation
        # Started from a copy under another name beside the same parts: Qt
        # would take the app id from the file's name were it not given one.
        program = os.path.join(os.path.dirname(installation.program), "editor-on-wayland")
        shutil.copy2(installation.program, program)
        compositor.give_to_user(installation.root)
        self.stderr = open(os.path.join(compositor.runtime_dir, "program-stderr.txt"), "w+b")
        self.process = compositor.run("QT_QPA_PLATFORM=wayland", program, cwd=installation.work_dir,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.stderr)
        self.pointer_device = None
        try:
            self.window = self._wait_for_window()
            # sway tiles the only window over the output; the canvas lies at
            # the window's top, centred across it.
            rect = self.window["rect"]
            self.origin = (rect["x"] + (rect["width"] - model.CANVAS_SIZE[0]) // 2, rect["y"])
            self.pointer_device = VirtualPointer(compositor.display_socket, OUTPUT_SIZE)
            self.at = None
        except BaseException:
            self.close()
            raise

    def stderr_text(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace")

    def _wait_for_window(self):
        deadline = time.monotonic() + harness.START_TIMEOUT
        while True:
            shown = [node for node in self.compositor.windows() if node.get("name") == "Cobble-kit"]
            if shown and shown[0]["rect"]["width"] >= model.CANVAS_SIZE[0]:
                return shown[0]
            if self.process.poll() is not None:
                raise AssertionError(f"the program exited with {self.process.returncode} before its window "
                                     f"appeared; stderr: {self.stderr_text()!r}")
            if time.monotonic() > deadline:
                raise AssertionError(f"no Wayland window titled Cobble-kit within {harness.START_TIMEOUT} s; "
                                     f"stderr: {self.stderr_text()!r}")
            time.sleep(0.05)

    def pointer(self, x, y):
        if self.at != (x, y):
            self.pointer_device.move_to(self.origin[0] + x, self.origin[1] + y)
            self.at = (x, y)

    def press(self, x, y):
        self.pointer(x, y)
        self.pointer_device.button(True)

    def release(self):
        self.pointer_device.button(False)

    click = harness.Session.click
    drag = harness.Session.drag

    def keys(self, *names):
        """Presses keys by X keysym name, with "ctrl+z"-style chords, one
        wtype run each."""
        for name in names:
            *modifiers, key = name.split("+")
            command = ["wtype", "-s", str(KEY_PAUSE_MS)]
            for modifier in modifiers:
                command += ["-M", modifier]
            command += [key] if len(key) == 1 else ["-k", key]
            for modifier in modifiers:
                command += ["-m", modifier]
            self.compositor.tool(*command)

    def shot(self):
        """A screenshot of the canvas area (RGB). The compositor draws the
        cursor into what grim reads, so the pointer leaves the canvas first
        (for the window below it)."""
        self.pointer(*PARKED)
        data = self.compositor.tool("grim", "-t", "ppm", "-")
        left, top = self.origin
        return Image.open(io.BytesIO(data)).convert("RGB").crop(
            (left, top, left + model.CANVAS_SIZE[0], top + model.CANVAS_SIZE[1]))

    settled_shot = harness.Session.settled_shot

    def close(self):
        if self.pointer_device:
            self.pointer_device.close()
        harness.stop_process(self.process)
        self.stderr.close()
