"""Servers for the online tests, all on 127.0.0.1 ports of their own: the
real service (scripts/ranking-server), and a relay in front of it that can
swallow an answer after the service took the request (a game killed before
it heard back)."""
import json
import os
import re
import signal
import socket
import subprocess
import threading
import time


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class ranking_server:
    """scripts/ranking-server on a free port, stopped with stop()."""

    def __init__(self, root, data, port=None):
        self.port = port or free_port()
        self.p = subprocess.Popen([os.path.join(root, "scripts/ranking-server"), "--port", str(self.port),
                                   "--no-build", "--data", data],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                  start_new_session=True)
        self.lines = []
        end = time.time() + 60
        while time.time() < end:
            line = self.p.stdout.readline()
            if not line:
                break
            self.lines.append(line)
            m = re.search(r"ranking service on (http://127\.0\.0\.1:\d+)", line)
            if m:
                self.url = m.group(1)
                threading.Thread(target=self._drain, daemon=True).start()
                return
        self.stop()
        raise RuntimeError("the ranking service did not start:\n" + "".join(self.lines))

    def _drain(self):
        for line in self.p.stdout:
            self.lines.append(line)

    def stop(self):
        if self.p.poll() is None:
            os.killpg(self.p.pid, signal.SIGTERM)
            try:
                self.p.wait(timeout=30)
            except subprocess.TimeoutExpired:
                os.killpg(self.p.pid, signal.SIGKILL)
                self.p.wait()


def read_http(sock):
    """One whole HTTP message (headers and Content-Length body) from a socket."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            return data
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    m = re.search(rb"(?i)content-length:\s*(\d+)", head)
    length = int(m.group(1)) if m else 0
    while len(body) < length:
        chunk = sock.recv(65536)
        if not chunk:
            break
        body += chunk
    return head + b"\r\n\r\n" + body


class relay:
    """Passes calls to `target_port`; the first `swallow` answers to POSTs of
    runs are taken from the service and never handed on. `runs` lists the
    run_id of every runs answer the service gave."""

    def __init__(self, target_port, swallow=1):
        self.target = target_port
        self.swallow = swallow
        self.runs = []
        self.swallowed = threading.Event()
        self.s = socket.socket()
        self.s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.s.bind(("127.0.0.1", 0))
        self.port = self.s.getsockname()[1]
        self.url = "http://127.0.0.1:%d" % self.port
        self.s.listen(16)
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                c, _ = self.s.accept()
            except OSError:
                return
            threading.Thread(target=self._one, args=(c,), daemon=True).start()

    def _one(self, c):
        with c:
            request = read_http(c)
            if not request:
                return
            up = socket.create_connection(("127.0.0.1", self.target))
            with up:
                up.sendall(request)
                answer = read_http(up)
            is_run = request.startswith(b"POST /v1/boards/") and b"/runs " in request.split(b"\r\n")[0]
            if is_run:
                body = answer.partition(b"\r\n\r\n")[2]
                try:
                    self.runs.append(json.loads(body).get("run_id"))
                except ValueError:
                    self.runs.append(None)
                if self.swallow > 0:
                    self.swallow -= 1
                    self.swallowed.set()
                    return  # the service took it; the game never hears
            c.sendall(answer)

    def close(self):
        self.s.close()


class checks:
    """A test's checks: each says ok or FAIL on a line of its own; done()
    ends the process, failing when any check failed."""

    def __init__(self, work):
        import shutil
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        self.failures = []

    def __call__(self, what, ok, detail=""):
        print(("ok    " if ok else "FAIL  ") + what + ("" if ok else ": " + str(detail)), flush=True)
        if not ok:
            self.failures.append(what)

    def done(self):
        import sys
        print("%d failed" % len(self.failures) if self.failures else "all passed")
        sys.exit(1 if self.failures else 0)
