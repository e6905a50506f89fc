"""The table bench/run prints: the machine and the workloads, one row per
program and operation (time, time to the first screen, peak memory and
Pelk's ratio against that peer), then the goals with the ratio each met
or missed."""

import os
import platform
import subprocess

from operations import GOALS, operations
import workloads as wl


def _cpu_model():
    try:
        out = subprocess.run(["lscpu"], capture_output=True, text=True).stdout
        for line in out.splitlines():
            if line.startswith("Model name:"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown CPU"


def _memory_gib():
    return os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") / 2**30


def _header(paths, args, bin_dir, load_at_start):
    scale = 10 if args.quick else 1
    mailbox_mb = os.path.getsize(paths["mailbox"]) / 1e6
    text_mb = os.path.getsize(paths["text"]) / 1e6
    print(f"Pelk against its peers{' (--quick)' if args.quick else ''}: best of {args.runs} "
          f"runs each, whole processes on a pseudo-terminal")
    print(f"workloads: mailbox {mailbox_mb:.0f} MB ({wl.MAILBOX_MESSAGES // scale:,} messages), "
          f"text {text_mb:.0f} MB ({wl.TEXT_LINES // scale:,} lines)")
    print(f"machine: {os.cpu_count()} CPUs ({_cpu_model()}), {_memory_gib():.1f} GiB; "
          f"load average {load_at_start:.1f} at start, {os.getloadavg()[0]:.1f} at end")
    print(f"programs: {bin_dir}")
    print()


def _seconds(value):
    return f"{value:8.3f} s" if value else " " * 10


def _ratio(pelk, peer):
    if not pelk or pelk.failure or not peer or peer.failure or not peer.seconds:
        return ""
    return f"{pelk.seconds / peer.seconds:7.2f}x"


def _rows(results):
    print(f"{'operation':<28}{'program':<12}{'time':>10}  {'first screen':>12}  "
          f"{'peak memory':>11}  {'Pelk / it':>9}")
    for operation in operations():
        pelk = results.get((operation.name, operation.programs[0].label))
        name = operation.name
        for program in operation.programs:
            run = results[(operation.name, program.label)]
            if run.failure:
                print(f"{name:<28}{program.label:<12}  {run.failure}")
            else:
                ratio = "" if program.pelk else _ratio(pelk, run)
                print(f"{name:<28}{program.label:<12}{_seconds(run.seconds)}  "
                      f"{_seconds(run.first_screen if program.steps else 0):>12}  "
                      f"{run.peak_kib / 1024:7.1f} MiB  {ratio:>9}")
            name = ""
    print()


def _goals(results):
    print(f"{'goal':<52}{'Pelk / peer':>12}{'limit':>8}  met")
    for goal in GOALS:
        pelk_label = next(p.label for op in operations() if op.name == goal.operation
                          for p in op.programs if p.pelk)
        pelk = results.get((goal.operation, pelk_label))
        peer = results.get((goal.operation, goal.against))
        if not pelk or pelk.failure or not peer or peer.failure:
            print(f"{goal.text:<52}{'-':>12}{goal.limit:7.2f}x  not measured")
            continue
        if goal.memory:
            ratio = pelk.peak_kib / peer.peak_kib
        else:
            ratio = pelk.seconds / peer.seconds
        print(f"{goal.text:<52}{ratio:11.2f}x{goal.limit:7.2f}x  {'yes' if ratio <= goal.limit else 'NO'}")


def print_table(results, paths, args, bin_dir, load_at_start):
    _header(paths, args, bin_dir, load_at_start)
    _rows(results)
    _goals(results)
