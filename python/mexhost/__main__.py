"""python -m mexhost: the program mexhost over this package, for where only
Python is installed (a wheel): -e STATEMENTS, a script FILE, or a prompt."""
from __future__ import annotations

import argparse
import sys
from typing import Optional, Sequence

from . import Error, Host, __version__


def run(host: Host, statements: str) -> bool:
    """Runs statements, showing a failure as the program does; False when one failed."""
    try:
        host.eval(statements)
    except Error as error:
        print(error, file=sys.stderr)
        return False
    return True


def prompt(host: Host) -> None:
    """Reads statements at '>> ' until exit, quit or end of input; Ctrl-C drops the line."""
    while True:
        try:
            line = input(">> ")
        except EOFError:
            print()
            return
        except KeyboardInterrupt:
            print()
            continue
        if line.strip() in ("exit", "quit"):
            return
        try:
            run(host, line)
        except KeyboardInterrupt:
            print("Operation interrupted", file=sys.stderr)


def main(argv: Optional[Sequence[str]] = None) -> int:
    parser = argparse.ArgumentParser(prog="python -m mexhost",
                                     description="Runs statements of the host language and calls plug-ins "
                                                 "(NAME.mexa64) by name.")
    parser.add_argument("-e", dest="statements", help="run the statements, then exit")
    parser.add_argument("file", nargs="?", help="run the script FILE, then exit; the first error ends it")
    parser.add_argument("--path", action="append", default=[], metavar="DIR",
                        help="search DIR for plug-ins; repeatable, searched in the order given")
    parser.add_argument("--strict", action="store_true", help="report misuse of the host as the call's error")
    parser.add_argument("--version", action="version", version=f"mexhost {__version__}")
    options = parser.parse_args(argv)
    if options.statements is not None and options.file is not None:
        parser.error("give -e STATEMENTS or a FILE, not both")
    try:
        host = Host(path=options.path, strict=options.strict)
    except (OSError, TypeError) as error:
        print(f"mexhost: {error}", file=sys.stderr)
        return 2
    with host:
        if options.statements is not None:
            return 0 if run(host, options.statements) else 1
        if options.file is not None:
            try:
                with open(options.file, encoding="utf-8") as script:
                    source = script.read()
            except OSError as error:
                print(f"mexhost: {error}", file=sys.stderr)
                return 2
            return 0 if run(host, source) else 1
        if not sys.stdin.isatty():
            return 0 if run(host, sys.stdin.read()) else 1
        prompt(host)
    return 0


if __name__ == "__main__":
    sys.exit(main())
