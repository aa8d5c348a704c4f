#!/usr/bin/python3
"""Runs Orca with its debug log written line by line, so that what it
speaks stands in the log at once and in step with the keys that caused it.

  orca_line_buffered.py ORCA_ARGUMENTS...
"""

import builtins
import runpy
import sys

_open = builtins.open


def _line_buffered(file, mode="r", *args, **kwargs):
    if "w" in mode and "b" not in mode and not args and "buffering" not in kwargs:
        kwargs["buffering"] = 1
    return _open(file, mode, *args, **kwargs)


builtins.open = _line_buffered
sys.argv = ["/usr/bin/orca"] + sys.argv[1:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
