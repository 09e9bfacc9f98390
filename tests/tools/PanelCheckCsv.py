"""panelcheck --csv read as a spreadsheet reads it: Python's csv module on the demo, its broken
variant and a copy of the demo whose model name needs quoting, every version and every program
accounted for against panelcheck's own JSON report of the same folder.

    python3 PanelCheckCsv.py PANELCHECK DEMO BROKEN WORKDIR
"""
import csv
import io
import json
import pathlib
import shutil
import subprocess
import sys

HEADER = ["model", "label", "line", "program", "FileVersion", "FileDescription", "status"]
VERSION_STATUS = {"starts", "starts nothing", "may start another"}
PROGRAM_STATUS = {"unused", "another maker", "no version block", "shadowed", "cannot be read"}


def fail(message):
    sys.exit(f"PanelCheckCsv: {message}")


def check(panelcheck, folder):
    raw = subprocess.run([panelcheck, "--csv", folder], capture_output=True, check=False)
    report = subprocess.run([panelcheck, "--json", folder], capture_output=True, check=False)
    if raw.returncode != report.returncode:
        fail(f"{folder}: --csv exits {raw.returncode}, --json {report.returncode}")
    data = raw.stdout
    if not data.startswith(b"\xef\xbb\xbf"):
        fail(f"{folder}: no UTF-8 byte-order mark")
    if data.replace(b"\r\n", b"").count(b"\n") or data.replace(b"\r\n", b"").count(b"\r"):
        fail(f"{folder}: a line that does not end in CR LF")
    rows = list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))
    if rows[0] != HEADER:
        fail(f"{folder}: header {rows[0]}")
    rows = rows[1:]
    if any(len(row) != len(HEADER) for row in rows):
        fail(f"{folder}: rows of other lengths: {rows}")
    doc = json.loads(report.stdout)
    programs = {p["name"]: p for p in doc["programs"]}

    versions = [row for row in rows if row[0] or row[1]]
    expected = [(m["name"], v["label"], str(v["line"] or "")) for m in doc["models"] for v in m["versions"]]
    if [tuple(row[:3]) for row in versions] != expected:
        fail(f"{folder}: version rows {versions}, expected {expected}")
    started = set()
    for row, (model, version) in zip(versions, [(m, v) for m in doc["models"] for v in m["versions"]]):
        status = row[6]
        if status not in VERSION_STATUS:
            fail(f"{folder}: version status {status!r}")
        if (status == "starts nothing") != (version["status"] != "found"):
            fail(f"{folder}: {row} against {version['status']}")
        if version["status"] == "found":
            program = programs[version["program"]]
            if row[3:6] != [program["name"], program["fileVersion"], program["fileDescription"]]:
                fail(f"{folder}: {row} does not show {program}")
            started.add(program["name"])
        elif any(row[3:6]):
            fail(f"{folder}: a version that starts nothing shows a program: {row}")
    others = [row for row in rows if not (row[0] or row[1])]
    for row in others:
        if row[6] not in PROGRAM_STATUS or row[3] in started or row[3] not in programs:
            fail(f"{folder}: program row {row}")
    listed = started | {row[3] for row in others}
    if listed != set(programs) or len(others) + len(started) != len(programs):
        fail(f"{folder}: programs {sorted(programs)}, accounted for {sorted(listed)}")
    return rows


def main():
    panelcheck, demo, broken, work = sys.argv[1:5]
    rows = check(panelcheck, demo)
    if {row[6] for row in rows} != {"starts", "another maker"}:
        fail(f"demo: statuses {[row[6] for row in rows]}")
    rows = check(panelcheck, broken)
    for status in ("starts", "starts nothing", "unused", "another maker"):
        if status not in {row[6] for row in rows}:
            fail(f"broken demo: no row '{status}'")

    # A name with a comma, quotes and a letter outside ASCII, in a catalogue saved as UTF-8; and a
    # copy of a program, which the launcher never starts: a row of its own.
    site = pathlib.Path(work)
    shutil.rmtree(site, ignore_errors=True)
    shutil.copytree(demo, site)
    shutil.copy(site / "panels" / "kp500_studio.exe", site / "panels" / "kp500_studio_copy.exe")
    name = 'Touch, "Ω" Line 7'
    ini = (site / "Panel.ini").read_text(encoding="utf-8").replace("TouchLine 7", name)
    (site / "Panel.ini").write_text(ini, encoding="utf-8-sig", newline="\r\n")
    rows = check(panelcheck, str(site))
    if [row[0] for row in rows[:2]] != [name, name]:
        fail(f"quoted name read back as {[row[0] for row in rows[:2]]}")
    if [",,,kp500_studio_copy.exe,3.0.2.0,KP500 Studio,shadowed".split(",")] != [r for r in rows if r[6] == "shadowed"]:
        fail(f"no row for the copy: {rows}")
    print("panelcheck --csv: every version and program accounted for")


main()
