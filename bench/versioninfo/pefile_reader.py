#!/usr/bin/python3
"""The peer for the version-reader benchmark: the twelve version strings of every file of a
folder read with pefile (Debian's python3-pefile). Prints one line like bench_versioninfo.
With --files FILE..., reads each file once and prints a count: a whole process to time."""
import os
import resource
import sys
import time

import pefile

FIELDS = [b"CompanyName", b"FileDescription", b"FileVersion", b"InternalName", b"LegalCopyright",
          b"LegalTrademarks", b"OriginalFileName", b"ProductName", b"ProductVersion", b"Comments",
          b"PrivateBuild", b"SpecialBuild"]
RESOURCE = pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]


def twelve_strings(path):
    """The strings of the first translation, as the launcher reads them; None without a block."""
    pe = pefile.PE(path, fast_load=True)
    try:
        pe.parse_data_directories(directories=[RESOURCE])
        tables, first = {}, None
        for info in getattr(pe, "FileInfo", None) or []:
            for entry in info:
                if entry.Key == b"StringFileInfo":
                    for table in entry.StringTable:
                        tables.setdefault(table.LangID.upper(), table.entries)
                elif entry.Key == b"VarFileInfo":
                    for var in entry.Var:
                        pairs = var.entry.get(b"Translation", "").split()
                        if first is None and len(pairs) >= 2:
                            first = ("%04X%04X" % (int(pairs[0], 16), int(pairs[1], 16))).encode()
        if first is None:
            return None
        strings = tables.get(first, {})
        return [strings.get(name, b"") for name in FIELDS]
    finally:
        pe.close()


def whole_process(files):
    """One read of each file, as a whole process is timed from outside: prints how many had a block."""
    named = 0
    for f in files:
        try:
            strings = twelve_strings(f)
        except Exception:  # pefile's own errors on damaged files
            strings = None
        named += bool(strings and strings[0])
    print("files=%d named=%d" % (len(files), named))


def main():
    if sys.argv[1] == "--files":
        whole_process(sys.argv[2:])
        return
    folder = sys.argv[1]
    passes = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    files = sorted(os.path.join(folder, f) for f in os.listdir(folder))
    large = {f: os.path.getsize(f) > (64 << 20) for f in files}
    seconds, counted = [0.0, 0.0], [0, 0]
    named = raised = 0
    for pass_number in range(passes + 1):  # pass 0 warms the file cache and is not timed
        for f in files:
            start = time.perf_counter()
            strings = None
            try:
                strings = twelve_strings(f)
            except Exception:  # pefile's own errors on damaged files
                if pass_number == 0:
                    raised += 1
            elapsed = time.perf_counter() - start
            if pass_number == 0:
                named += bool(strings and strings[0])
                continue
            seconds[large[f]] += elapsed
            counted[large[f]] += 1

    def micros(kind):
        return seconds[kind] * 1e6 / counted[kind] if counted[kind] else 0.0

    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print("reader=pefile files=%d small=%d large=%d passes=%d small_us=%.2f large_us=%.2f all_us=%.2f "
          "named=%d raised=%d peak_kib=%d" % (len(files), counted[0] // passes, counted[1] // passes, passes,
                                              micros(0), micros(1), sum(seconds) * 1e6 / sum(counted),
                                              named, raised, peak))


if __name__ == "__main__":
    main()
