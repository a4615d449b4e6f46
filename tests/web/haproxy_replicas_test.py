#!/usr/bin/env python3
"""Three LOOKIXD replicas behind HAProxy, configured by examples/haproxy.cfg
(its ports replaced by free ones): HTTP load through the balancer while one
replica is stopped with SIGTERM and, later, another killed with SIGKILL.
Counts the requests that failed after each; none may fail after the
SIGTERM. Also checks the DICT side's banner check and a lookup through it.

Usage: haproxy_replicas_test.py BIN_DIR FIXTURE HAPROXY_CFG
Exit status 0, 1 on a failed check, 77 (skipped) without haproxy."""

import http.client
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lookixd_process import Lookixd, check, checks_status, wait_until  # noqa: E402

HAPROXY = shutil.which("haproxy") or "/usr/sbin/haproxy"
CLIENTS = 8
PHASE_SECONDS = 2.0

def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def get(port, target):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
    try:
        connection.request("GET", target)
        response = connection.getresponse()
        return response.status, response.read()
    except OSError:
        return None, b""
    finally:
        connection.close()


class Load:
    """CLIENTS threads, each on a kept-alive connection through the
    balancer, asking until stopped; every answer that is not 200 with 狗
    first is a failure, noted with its time."""

    def __init__(self, port):
        self.port = port
        self.running = True
        self.lock = threading.Lock()
        self.done = 0
        self.failed = []  # (time, what)
        self.latencies = []  # (time, seconds)
        self.threads = [threading.Thread(target=self.client) for _ in range(CLIENTS)]

    def client(self):
        connection = None
        while self.running:
            if connection is None:
                connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
            started = time.monotonic()
            try:
                connection.request("GET", "/api/v1/en?q=dog&limit=1")
                response = connection.getresponse()
                body = response.read()
                ok = response.status == 200 and '"headword":"狗"'.encode() in body
                what = "status %d" % response.status
            except (OSError, http.client.HTTPException) as error:
                ok, what = False, type(error).__name__
                connection.close()
                connection = None
            with self.lock:
                self.latencies.append((started, time.monotonic() - started))
                self.done += 1
                if not ok:
                    self.failed.append((time.monotonic(), what))
        if connection is not None:
            connection.close()

    def start(self):
        for thread in self.threads:
            thread.start()

    def stop(self):
        self.running = False
        for thread in self.threads:
            thread.join()

    def worst_between(self, start, end):
        with self.lock:
            return max((s for at, s in self.latencies if start <= at < end), default=0.0)

    def failed_between(self, start, end):
        with self.lock:
            return [what for at, what in self.failed if start <= at < end]


def main():
    if not os.access(HAPROXY, os.X_OK):
        print("SKIPPED: haproxy is not installed")
        return 77
    bin_dir, fixture, example = sys.argv[1:4]
    scratch = tempfile.mkdtemp(prefix="replicas-")
    replicas = []
    balancer = None
    try:
        for i in range(3):
            replicas.append(Lookixd(bin_dir, fixture,
                                    directory=tempfile.mkdtemp(dir=scratch)))
        web_port, dict_port = free_port(), free_port()
        with open(example) as f:
            config = f.read()
        ports = {"8080": web_port, "2628": dict_port}
        for i, replica in enumerate(replicas):
            ports[str(8081 + i)] = replica.http_port
            ports[str(2629 + i)] = replica.dict_port
        config = re.sub(r"127\.0\.0\.1:(\d+)",
                        lambda m: "127.0.0.1:%d" % ports[m.group(1)], config)
        path = os.path.join(scratch, "haproxy.cfg")
        with open(path, "w") as f:
            f.write(config)
        balancer = subprocess.Popen([HAPROXY, "-db", "-f", path],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        check(wait_until(lambda: get(web_port, "/healthz")[0] == 200, 10) is not None,
              "the balancer answers")

        # DICT through the balancer: its check wants the 220 banner.
        with socket.create_connection(("127.0.0.1", dict_port), timeout=5) as s:
            s.sendall(b"DEFINE en-zh dog\r\nQUIT\r\n")
            answer = b""
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                answer += chunk
        check(answer.startswith(b"220 ") and "狗".encode() in answer,
              "a DICT lookup through the balancer")

        load = Load(web_port)
        load.start()
        time.sleep(PHASE_SECONDS)
        terminated = time.monotonic()
        replicas[0].process.send_signal(signal.SIGTERM)
        time.sleep(PHASE_SECONDS)
        killed = time.monotonic()
        replicas[1].process.send_signal(signal.SIGKILL)
        time.sleep(PHASE_SECONDS)
        load.stop()
        ended = time.monotonic()

        after_term = load.failed_between(terminated, killed)
        after_kill = load.failed_between(killed, ended)
        before = load.failed_between(0, terminated)
        print("requests: %d in %.1f s, by %d clients" % (load.done, ended - terminated +
                                                         PHASE_SECONDS, CLIENTS))
        print("failed before any stop: %d; after SIGTERM of one replica: %d %s; "
              "after SIGKILL of another: %d %s" %
              (len(before), len(after_term), sorted(set(after_term)), len(after_kill),
               sorted(set(after_kill))))
        print("worst latency (ms): before %.0f, after SIGTERM %.0f, after SIGKILL %.0f" %
              tuple(1000 * load.worst_between(a, b) for a, b in
                    ((0, terminated), (terminated, killed), (killed, ended))))
        check(load.done > 1000, "the load ran (%d requests)" % load.done)
        check(not before, "no request failed before a replica stopped")
        check(not after_term, "no request failed across a replica's SIGTERM")
        check(replicas[0].process.wait(10) == 0, "the stopped replica ended with status 0")
        check(get(web_port, "/api/v1/en?q=dog")[0] == 200, "the last replica serves")
    finally:
        if balancer is not None:
            balancer.terminate()
            balancer.wait(10)
        for replica in replicas:
            replica.stop(signal.SIGKILL)
        shutil.rmtree(scratch, ignore_errors=True)
    return checks_status()


if __name__ == "__main__":
    sys.exit(main())
