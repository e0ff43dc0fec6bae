"""Runs `./build.sh run` as a new user does and checks the program's first start.

    python3 tools/check_run.py

On the end-to-end tests' private desktop (Xvfb, Openbox, the accessibility bus), from a
checkout that has never been built: `./build.sh run` installs what it needs, builds and
starts the program in build/src/, which shows the window "Каталог дисков" and says that
there is no catalog; once the message is closed there is an empty base.txt beside the
program. The program is then ended by its process id.
"""

import os
import signal
import sys

repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(repo, "tests", "e2e"))

from e2e_support import (  # noqa: E402
    CATALOG_FILE, MAIN_TITLE, NO_CATALOG_MESSAGE, PROGRAM_NAME, Desktop, E2EFailure, Program,
    check, wait_for)

# Installing the packages and building on two cores, before the window can appear.
BUILD_WAIT = 40 * 60


def main():
    folder = os.path.join(repo, "build", "src")
    executable = os.path.join(folder, PROGRAM_NAME)
    catalog = os.path.join(folder, CATALOG_FILE)
    check(not os.path.exists(catalog), f"{catalog} exists already: this is not a first run")

    with Desktop("build-run") as desktop:
        env = dict(desktop.env)
        env.update({"LANG": "ru_RU.UTF-8", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        process = desktop.spawn("build.sh-run", [os.path.join(repo, "build.sh"), "run"],
                                env=env, cwd=repo)

        # build.sh ends by exec'ing the program, which so keeps the script's process id.
        def program_started():
            if process.poll() is not None:
                raise E2EFailure(f"./build.sh run ended with {process.returncode} "
                                 "before the program started")
            try:
                return os.path.realpath(f"/proc/{process.pid}/exe") == executable
            except OSError:
                return False
        wait_for("./build.sh run to build and start the program", program_started,
                 timeout=BUILD_WAIT, interval=1)
        print("./build.sh run built and started the program", flush=True)

        program = Program(desktop, executable, folder=folder)
        program.process = process
        program.wait_window(MAIN_TITLE, active=False)
        program.wait_message(NO_CATALOG_MESSAGE)
        check(not os.path.exists(catalog), "base.txt was created before the message was closed")
        desktop.key("Return")
        wait_for("an empty base.txt beside the program",
                 lambda: os.path.isfile(catalog) and os.path.getsize(catalog) == 0)
        program.wait_window(MAIN_TITLE)
        print(f"the window {MAIN_TITLE!r}, the message {NO_CATALOG_MESSAGE!r} and an "
              "empty base.txt", flush=True)

        os.kill(process.pid, signal.SIGTERM)
        program.wait_exit()
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except E2EFailure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
