"""The command line: ruvo-cluster scan|test, ruvo-sig's arguments plus where
the cluster is."""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

from ruvocluster.shards import cut_shards

# The figures of the summary line ruvo-sig scan ends its output with, in its order.
SUMMARY_KEYS = ("files", "matches", "not_read", "records_loaded", "rejected")


def for_terminal(data):
    """Bytes as a terminal may show them, as ruvo-sig writes to one: valid
    UTF-8, tabs and line breaks kept, every other byte written \\xHH."""
    shown = []
    for character in data.decode("utf-8", errors="surrogateescape"):
        code = ord(character)
        if 0xDC80 <= code <= 0xDCFF:
            shown.append(f"\\x{code - 0xDC00:02X}")
        elif (code < 0x20 and character not in "\t\n\r") or 0x7F <= code < 0xA0:
            shown.extend(f"\\x{byte:02X}" for byte in character.encode())
        else:
            shown.append(character)
    return "".join(shown).encode()


def _summary(line):
    """The figures of a summary line, or None when the line is not one."""
    try:
        figures = json.loads(line)["summary"]
        values = [figures[key] for key in SUMMARY_KEYS]
    except (ValueError, KeyError, TypeError):
        return None
    if sorted(figures) != sorted(SUMMARY_KEYS) or \
            not all(type(value) is int and value >= 0 for value in values):
        return None
    return values


def _summary_line(values):
    figures = ", ".join(f'"{key}": {value}' for key, value in zip(SUMMARY_KEYS, values))
    return f'{{"summary": {{{figures}}}}}\n'.encode()


def _cluster_options(parser):
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS",
                       help="a running Dask scheduler, as tcp://HOST:PORT")
    where.add_argument("--local", type=int, metavar="N",
                       help="a local cluster of N worker processes (default: one a core)")
    parser.add_argument("--ruvo-sig", metavar="PATH", default=shutil.which("ruvo-sig") or "ruvo-sig",
                        help="ruvo-sig as the workers and this machine find it, which lists "
                             "the files (default: ruvo-sig on PATH)")
    parser.add_argument("--shard-mb", type=float, default=2048, metavar="MB",
                        help="bytes of files a task reads, in MB (default 2048, a few seconds)")


def _parse(argv):
    parser = argparse.ArgumentParser(
        prog="ruvo-cluster",
        description="ruvo-sig scan and test with the files read on a Dask cluster. The workers "
                    "need ruvo-sig and the files under the same paths (shared storage); the "
                    "databases are sent to each worker once.")
    commands = parser.add_subparsers(dest="command", required=True)
    scan = commands.add_parser("scan", help="as ruvo-sig scan [-r] [--json] DB... -- PATH...")
    _cluster_options(scan)
    scan.add_argument("-r", "--recursive", action="store_true", help="scan subfolders too")
    scan.add_argument("--json", action="store_true", help="JSON lines, as ruvo-sig scan --json")
    scan.add_argument("databases", nargs="+", metavar="DB")
    test = commands.add_parser("test", help="as ruvo-sig test DB --samples DIR [--clean DIR]")
    _cluster_options(test)
    test.add_argument("--samples", required=True, help="folder of samples (walked recursively)")
    test.add_argument("--clean", help="folder of clean files (walked recursively)")
    test.add_argument("--baseline", help="older database (scanned on the cluster too)")
    test.add_argument("--json", action="store_true", help="one JSON object instead of the table")
    test.add_argument("database", metavar="DB")
    # The paths of scan follow "--", as for ruvo-sig.
    if "--" in argv:
        split = argv.index("--")
        arguments = parser.parse_args(argv[:split])
        arguments.paths = argv[split + 1:]
    else:
        arguments = parser.parse_args(argv)
        arguments.paths = []
    if arguments.command == "scan" and not arguments.paths:
        parser.error("give the databases, then --, then the files or folders to scan")
    return arguments


def _list_targets(arguments, paths, recursive):
    """The files ruvo-sig scan would read for the paths, in its order (one it
    cannot look at too, so that the scan reports it), as ruvo-sig lists them."""
    # Given on standard input, so that no path can read as an option.
    listed = b"".join(os.fsencode(path) + b"\0" for path in paths)
    command = [arguments.ruvo_sig, "scan", "--list", "--null", "--files-from", "-"]
    done = subprocess.run(command + (["-r"] if recursive else []), input=listed,
                          capture_output=True, check=False)
    if done.returncode != 0:
        raise OSError(f"{arguments.ruvo_sig} could not list the files: "
                      f"{done.stderr.decode(errors='replace').strip()}")
    return done.stdout.split(b"\0")[:-1]


def _shards(arguments, paths, recursive):
    targets = _list_targets(arguments, paths, recursive)
    return cut_shards(targets, int(arguments.shard_mb * 1e6))


def _read(path):
    with open(path, "rb") as database:
        return database.read()


def _scan(arguments):
    shards = _shards(arguments, arguments.paths, arguments.recursive)
    flags = ["--json"] if arguments.json else ["--summary-line"]
    databases = [_read(path) for path in arguments.databases]
    counts = [0, 0, 0]
    # Every shard reads the same databases.
    records = [0, 0]
    # 1 when a path named does not exist, as for ruvo-sig: that shard's scan is whole all the same.
    result = 0
    # Dask is loaded for a run only: the help needs none of it.
    from ruvocluster.run import ClusterRun  # pylint: disable=import-outside-toplevel
    with ClusterRun(arguments.scheduler, arguments.local) as run:
        for status, out, err in run.scan(arguments.ruvo_sig, flags, databases, shards):
            # The summary is the last line written, whatever the paths before it hold.
            lines = out.splitlines(keepends=True)
            summary = _summary(lines.pop()) if lines and status in (0, 1) else None
            if summary is None:
                sys.stderr.buffer.write(err)
                return status or 1
            if sys.stdout.isatty():
                lines = [for_terminal(line) for line in lines]
            sys.stdout.buffer.writelines(lines)
            sys.stdout.buffer.flush()
            counts = [total + n for total, n in zip(counts, summary[:3])]
            records = summary[3:]
            result = max(result, status)
            # What ruvo-sig said in words, but its own summary: this run's comes last.
            sys.stderr.buffer.writelines(err.splitlines(keepends=True)[:-1])
    if arguments.json:
        sys.stdout.buffer.write(_summary_line(counts + records))
    sys.stderr.write(f"scan: {counts[0]} files, {counts[1]} matches, {counts[2]} files not read; "
                     f"{records[0]} records loaded, {records[1]} rejected\n")
    return result


def _scan_lines(run, arguments, database, shards, lines):
    """Scans the shards with the database's bytes on the cluster into the
    file `lines` as ruvo-sig scan --json lines; the first failing status, or 0."""
    for status, out, err in run.scan(arguments.ruvo_sig, ["--json"], [database], shards):
        if status != 0:
            sys.stderr.buffer.write(err)
            return status
        lines.write(out)
    lines.flush()
    return 0


def _test(arguments):
    folders = [arguments.samples] + ([arguments.clean] if arguments.clean else [])
    # Both databases are read before anything runs, so a mistyped one costs no scan.
    database = _read(arguments.database)
    baseline = _read(arguments.baseline) if arguments.baseline else None
    shards = _shards(arguments, folders, True)
    with tempfile.NamedTemporaryFile(prefix="ruvo-cluster-", suffix=".jsonl") as lines, \
            tempfile.NamedTemporaryFile(prefix="ruvo-cluster-", suffix=".jsonl") as old_lines:
        from ruvocluster.run import ClusterRun  # pylint: disable=import-outside-toplevel
        with ClusterRun(arguments.scheduler, arguments.local) as run:
            status = _scan_lines(run, arguments, database, shards, lines)
            # The older database's scan runs on the cluster too: the client reads no file.
            if status == 0 and baseline is not None:
                status = _scan_lines(run, arguments, baseline, shards, old_lines)
            if status != 0:
                return status
        command = [arguments.ruvo_sig, "test", "--samples", arguments.samples]
        command += ["--clean", arguments.clean] if arguments.clean else []
        command += ["--json"] if arguments.json else []
        command += ["--from-scan", lines.name]
        if arguments.baseline:
            command += ["--baseline", arguments.baseline, "--baseline-from-scan", old_lines.name]
        command += [arguments.database]
        return subprocess.run(command, check=False).returncode


def main(argv):
    arguments = _parse(argv)
    try:
        return _scan(arguments) if arguments.command == "scan" else _test(arguments)
    except (OSError, TimeoutError) as failure:
        # A database not read, a scheduler not reached, ruvo-sig or the
        # folder missing on a worker, a shard that failed on every try.
        sys.stderr.write(f"ruvo-cluster: {failure}\n")
        return 1
