#!/usr/bin/env python3
"""Runs a command as a job-control shell runs a foreground job: in a process
group of its own that owns the terminal, so a stop signal really stops it.
Prints "rc=N" when it ends (128 + N for a signal)."""
import os
import signal
import subprocess
import sys


def take_terminal():
    os.setpgid(0, 0)
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    os.tcsetpgrp(0, os.getpid())
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)


job = subprocess.Popen(sys.argv[1:], preexec_fn=take_terminal)
status = job.wait()
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
os.tcsetpgrp(0, os.getpgrp())
print(f"rc={128 - status if status < 0 else status}")
