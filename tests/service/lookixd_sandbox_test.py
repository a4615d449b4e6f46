#!/usr/bin/env python3
"""LOOKIXD under the system-call sandbox of its service unit: the unit's
SystemCallFilter= lines (groups expanded by systemd-analyze itself),
RestrictAddressFamilies= and MemoryDenyWriteExecute= become a seccomp
filter, with the options of the packaged defaults file and HTTP besides.
Any call outside the allowed set kills the server (stricter than the
unit's SystemCallErrorNumber=), so a start, DICT and HTTP answers, a
reload on SIGHUP, a raised open-file limit and a clean stop on SIGTERM
show that the filter lets through what LOOKIXD does. A control run shows
the filter is in force. The namespaces, mounts and user mapping of the
other settings need systemd itself and are not reproduced here.

Exits 77 (skipped) without python3-seccomp or systemd-analyze.

Usage: lookixd_sandbox_test.py BIN_DIR UNIT DEFAULTS FIXTURE"""

import errno
import os
import re
import resource
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from lookixd_process import check, checks_status, wait_until  # noqa: E402

try:
    import seccomp
except ImportError:
    print("skipped: no python3-seccomp")
    sys.exit(77)
if not shutil.which("systemd-analyze"):
    print("skipped: no systemd-analyze (Debian systemd)")
    sys.exit(77)


def unit_settings(path):
    """The [Service] settings of a unit file: name -> list of values."""
    settings = {}
    section = None
    with open(path, encoding="utf-8") as unit:
        for line in unit:
            line = line.strip()
            if not line or line[0] in "#;":
                continue
            if line.startswith("["):
                section = line
            elif section == "[Service]" and "=" in line:
                name, value = line.split("=", 1)
                settings.setdefault(name, []).append(value)
    return settings


def syscall_groups():
    """Every group systemd knows: @name -> its members (calls and groups)."""
    listing = subprocess.run(["systemd-analyze", "syscall-filter", "--no-pager"],
                             capture_output=True, text=True, check=True).stdout
    groups = {}
    current = None
    for line in listing.splitlines():
        if line.startswith("@"):
            current = groups.setdefault(line.strip(), [])
        elif line.startswith("    ") and current is not None:
            item = line.strip()
            if item and not item.startswith("#"):
                current.append(item)
    return groups


def expand(items, groups):
    calls = set()
    for item in items:
        if item.startswith("@"):
            calls |= expand(groups[item], groups)
        else:
            calls.add(item)
    return calls


def allowed_calls(filters, groups):
    """systemd's reading of the SystemCallFilter= lines: the first list
    that is not negated sets what is allowed, each "~" list takes away."""
    allowed = None
    for value in filters:
        items = value.lstrip("~").split()
        if not items:
            allowed = None
        elif value.startswith("~"):
            if allowed is not None:
                allowed -= expand(items, groups)
        else:
            allowed = (allowed or set()) | expand(items, groups)
    return allowed


def sandbox(settings, groups):
    """A function that loads the unit's filter, for subprocess's preexec_fn."""
    allowed = allowed_calls(settings.get("SystemCallFilter", []), groups)
    if allowed is None:
        raise SystemExit("FAIL the unit has no SystemCallFilter= allow list")
    families = set()
    for value in settings.get("RestrictAddressFamilies", []):
        families |= {getattr(socket, name) for name in value.split()}
    deny_wx = settings.get("MemoryDenyWriteExecute", ["no"])[-1] == "yes"
    # Calls with their own argument rules below.
    special = {"socket"} if families else set()
    if deny_wx:
        special |= {"mmap", "mprotect", "pkey_mprotect"}

    def load():
        # The unit's LimitNOFILE leaves no room to grow; a lower soft limit
        # here makes LOOKIXD raise it, as it would under a tighter one.
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        resource.setrlimit(resource.RLIMIT_NOFILE, (256, hard))
        f = seccomp.SyscallFilter(defaction=seccomp.KILL_PROCESS)
        for call in sorted(allowed - special):
            try:
                f.add_rule(seccomp.ALLOW, call)
            except (RuntimeError, ValueError, OSError):
                pass  # not a call of this architecture
        if "socket" in special:
            for family in range(64):
                action = seccomp.ALLOW if family in families else seccomp.ERRNO(
                    errno.EAFNOSUPPORT)
                f.add_rule(action, "socket", seccomp.Arg(0, seccomp.EQ, family))
        if deny_wx:
            w, x = 0x2, 0x4  # PROT_WRITE, PROT_EXEC
            for value in (0, w, x):
                f.add_rule(seccomp.ALLOW, "mmap", seccomp.Arg(2, seccomp.MASKED_EQ, w | x, value))
            f.add_rule(seccomp.ERRNO(errno.EPERM), "mmap",
                       seccomp.Arg(2, seccomp.MASKED_EQ, w | x, w | x))
            for call in ("mprotect", "pkey_mprotect"):
                f.add_rule(seccomp.ALLOW, call, seccomp.Arg(2, seccomp.MASKED_EQ, x, 0))
                f.add_rule(seccomp.ERRNO(errno.EPERM), call, seccomp.Arg(2, seccomp.MASKED_EQ, x, x))
        f.load()

    return load


def dict_ask(port, command):
    """The server's whole answer to one DICT command, up to its end code."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as connection:
        stream = connection.makefile("rb")
        banner = stream.readline()
        connection.sendall(command.encode() + b"\r\nQUIT\r\n")
        return banner + stream.read()


def main():
    bin_dir, unit, defaults, fixture = sys.argv[1:5]
    settings = unit_settings(unit)
    load = sandbox(settings, syscall_groups())
    with open(defaults, encoding="utf-8") as f:
        options = re.search(r'^LOOKIXD_OPTIONS="(.*)"$', f.read(), re.M).group(1)
    args = [a.replace("127.0.0.1:2628", "127.0.0.1:0") for a in shlex.split(options)]
    args += ["--http", "127.0.0.1:0"]

    scratch = tempfile.mkdtemp(prefix="lookixd-sandbox-")
    try:
        shutil.copyfile(fixture, os.path.join(scratch, "NUVRA.DIC"))
        for builder in ("WORDIX", "HANZIX"):
            subprocess.run([os.path.join(bin_dir, builder)], cwd=scratch, check=True,
                           stdout=subprocess.DEVNULL)

        # The control: a call the filter does not allow ends the process.
        control = subprocess.run(["chroot", "/", "true"], preexec_fn=load,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        check(control.returncode == -signal.SIGSYS,
              "the filter kills a call it does not allow (chroot: %d)" % control.returncode)

        # In a sanitizer build, LeakSanitizer stops the threads with ptrace
        # at exit, which no service's filter allows; leaks are the other
        # tests' business.
        env = dict(os.environ)
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        out_path = os.path.join(scratch, "lookixd.out")
        err_path = os.path.join(scratch, "lookixd.err")
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            server = subprocess.Popen([os.path.join(bin_dir, "LOOKIXD"), *args], cwd=scratch,
                                      stdout=out, stderr=err, preexec_fn=load, env=env)

        def log():
            with open(out_path, "rb") as a, open(err_path, "rb") as b:
                return a.read().decode(errors="replace") + b.read().decode(errors="replace")

        def port(prefix):
            found = re.search(prefix + r"127\.0\.0\.1:(\d+)\n", log())
            return int(found.group(1)) if found else None

        try:
            started = wait_until(lambda: server.poll() is not None or
                                 (port("HTTP listening on ") and port("LOOKIXD: listening on ")),
                                 limit=20)
            check(started and server.poll() is None,
                  "LOOKIXD starts under the filter (status %s)" % server.poll())
            if server.poll() is not None:
                print(log())
                return
            dict_port = port("LOOKIXD: listening on ")
            http_port = port("HTTP listening on ")
            check("open-file limit raised" in log(), "it raises its open-file limit")

            answer = dict_ask(dict_port, "DEFINE * tea")
            check(b"\n150 " in answer and "茶".encode() in answer and b"\n250 " in answer,
                  "a DICT DEFINE is answered")
            with urllib.request.urlopen("http://127.0.0.1:%d/api/v1/en?q=tea" % http_port,
                                        timeout=10) as response:
                body = response.read()
            check(response.status == 200 and "茶".encode() in body, "an HTTP lookup is answered")

            server.send_signal(signal.SIGHUP)
            check(wait_until(lambda: "reloaded the dictionary files" in log(), limit=10),
                  "SIGHUP reloads the files")
            check(b"\n250 " in dict_ask(dict_port, "DEFINE * tea"), "it answers after the reload")

            server.send_signal(signal.SIGTERM)
            try:
                status = server.wait(15)
            except subprocess.TimeoutExpired:
                status = None
            check(status == 0, "SIGTERM stops it with status 0 (got %s)" % status)
            if status != 0:
                print(log())
        finally:
            if server.poll() is None:
                server.kill()
                server.wait()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
    sys.exit(checks_status())
