"""Runs one command on a private desktop, the one the end-to-end tests use (Xvfb with
Openbox and a session bus), and exits with the command's status:

    python3 run_on_desktop.py PROGRAM [ARGUMENT...]

For widget tests that must also pass in a real X server: without a window manager there,
a window shown after another one is never made active. The caller's locale and
sanitizer options are kept.
"""

import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e_support import ASAN_SUPPRESSIONS, WAIT, Desktop  # noqa: E402


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2

    def interrupted(signum, _frame):
        raise SystemExit(f"stopped by signal {signum}")
    signal.signal(signal.SIGTERM, interrupted)
    signal.signal(signal.SIGHUP, interrupted)

    with Desktop(os.path.basename(sys.argv[1])) as desktop:
        env = dict(desktop.env)
        for name in ("LANG", "LC_ALL"):
            if name in os.environ:
                env[name] = os.environ[name]
        # For a sanitizer build: the reports from system libraries that the end-to-end
        # tests suppress for the program, too.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                     f"suppressions={ASAN_SUPPRESSIONS}"]))
        try:
            return subprocess.run(sys.argv[1:], env=env, stdin=subprocess.DEVNULL,
                                  timeout=4 * WAIT).returncode
        except subprocess.TimeoutExpired:
            print(f"{sys.argv[1]} did not finish in {4 * WAIT:.0f} s", file=sys.stderr)
            return 1


if __name__ == "__main__":
    sys.exit(main())
