"""LOOKIXD started for a test: indexes built by the real builders from a
fixture in a scratch directory, the server on loopback ports picked by the
system, and stopped (killed if need be) when the test ends."""

import os
import shutil
import signal
import subprocess
import tempfile
import time


class Lookixd:
    """A LOOKIXD on 127.0.0.1 serving `fixture`, with --http; `extra` are
    more options. Use as a context manager."""

    def __init__(self, bin_dir, fixture, extra=(), directory=None):
        self.bin_dir = bin_dir
        self.own_dir = directory is None
        self.dir = directory or tempfile.mkdtemp(prefix="lookixd-")
        shutil.copyfile(fixture, os.path.join(self.dir, "NUVRA.DIC"))
        for builder in ("WORDIX", "HANZIX"):
            subprocess.run([os.path.join(bin_dir, builder)], cwd=self.dir, check=True,
                           stdout=subprocess.DEVNULL)
        self.log = open(os.path.join(self.dir, "lookixd.log"), "wb")
        self.process = subprocess.Popen(
            [os.path.join(bin_dir, "LOOKIXD"), "--listen", "127.0.0.1:0",
             "--http", "127.0.0.1:0", *extra],
            cwd=self.dir, stdout=subprocess.PIPE, stderr=self.log)
        self.dict_port = self._port(b"LOOKIXD: listening on 127.0.0.1:")
        self.http_port = self._port(b"LOOKIXD: HTTP listening on 127.0.0.1:")
        self.url = "http://127.0.0.1:%d" % self.http_port

    def _port(self, prefix):
        line = self.process.stdout.readline()
        if not line.startswith(prefix):
            self.stop()
            raise RuntimeError("LOOKIXD did not start: %r" % line)
        return int(line[len(prefix):])

    def stop(self, sig=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(sig)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        if self.own_dir:
            shutil.rmtree(self.dir, ignore_errors=True)
        return False


def wait_until(predicate, limit=5.0, step=0.01):
    """Calls `predicate` until it gives a true value (returned) or `limit`
    seconds pass (None)."""
    deadline = time.monotonic() + limit
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(step)


# The checks a test script makes, each printed as it is made.
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def checks_status():
    """The script's exit status: 1 when a check failed, with their count."""
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0
