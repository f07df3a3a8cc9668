"""ruvo-cluster against ruvo-sig on one machine: the same output byte for
byte, through a local cluster of two workers. RUVO_SIG names the ruvo-sig
to use."""
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from dask.distributed import LocalCluster

HERE = os.path.dirname(os.path.realpath(__file__))
RUVO_CLUSTER = os.path.join(os.path.dirname(HERE), "ruvo-cluster")
RUVO_SIG = os.environ.get("RUVO_SIG", "ruvo-sig")

DATABASE = (b"[Anywhere A]\nsignature = DE AD BE EF 01 02\nep_only = false\n\n"
            b"[Anywhere B]\nsignature = 11 22 33 ?? 55 66\nep_only = false\n\n"
            b"[Nothing]\nsignature = 77 88 99 AA BB CC\nep_only = false\n\n")


def run(command):
    done = subprocess.run(command, capture_output=True, check=False, timeout=300)
    return done.returncode, done.stdout, done.stderr


class ClusterAgainstOneProcess(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="ruvo-cluster-test-")
        cls.cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                   dashboard_address=None,
                                   local_directory=os.path.join(cls.work.name, "dask"))
        root = cls.work.name
        cls.database = os.path.join(root, "db.txt")
        with open(cls.database, "wb") as out:
            out.write(DATABASE)
        # Samples: every third file holds A, every fifth B, in nested folders,
        # and a name that is not UTF-8; clean files: one holds B on purpose.
        cls.samples = os.path.join(root, "samples")
        cls.clean = os.path.join(root, "clean")
        for i in range(60):
            folder = os.path.join(cls.samples, f"group{i % 3}")
            os.makedirs(folder, exist_ok=True)
            body = bytes((i * 7 + k) % 251 for k in range(3000))
            if i % 3 == 0:
                body += bytes.fromhex("DEADBEEF0102")
            if i % 5 == 0:
                body += bytes.fromhex("1122330F5566")
            name = f"s{i:02d}.bin".encode() + (b"\xff" if i == 7 else b"")
            with open(os.path.join(os.fsencode(folder), name), "wb") as out:
                out.write(body)
        os.makedirs(cls.clean)
        for i in range(4):
            with open(os.path.join(cls.clean, f"c{i}.dll"), "wb") as out:
                out.write(bytes(range(200)) + (bytes.fromhex("112233FF5566") if i == 2 else b""))

    @classmethod
    def tearDownClass(cls):
        cls.cluster.close()
        cls.work.cleanup()

    def test_a_bad_database_or_folder_says_so_in_a_line(self):
        missing = os.path.join(self.work.name, "no-such-db.txt")
        status, out, err = run(self.cluster_command("scan", missing, "--", self.clean))
        self.assertEqual(status, 1)
        self.assertEqual(out, b"")
        self.assertIn(b"no-such-db.txt", err)
        self.assertNotIn(b"Traceback", err)

    def test_links_that_cannot_be_followed_are_left_out_as_by_ruvo_sig(self):
        folder = os.path.join(self.work.name, "links")
        os.makedirs(os.path.join(folder, "sub"), exist_ok=True)
        with open(os.path.join(folder, "sub", "a.bin"), "wb") as out:
            out.write(bytes.fromhex("DEADBEEF0102"))
        loop = os.path.join(folder, "loop")
        if not os.path.lexists(loop):
            os.symlink(loop, loop)
        paths = ["--", folder]
        single = run([RUVO_SIG, "scan", "-r", self.database, *paths])
        self.assertIn(b"a.bin", single[1])
        self.assert_same(run(self.cluster_command("scan", "-r", self.database, *paths)), single)

    def cluster_command(self, verb, *extra):
        # Tiny shards, so the files are spread over many tasks.
        return [sys.executable, RUVO_CLUSTER, verb, "--scheduler", self.cluster.scheduler_address,
                "--ruvo-sig", RUVO_SIG, "--shard-mb", "0.02", *extra]

    def assert_same(self, ours, theirs):
        self.assertEqual(ours[0], theirs[0], ours[2].decode(errors="replace"))
        self.assertEqual(ours[1], theirs[1])
        self.assertEqual(ours[2], theirs[2])

    def test_scan_gives_what_one_process_gives(self):
        missing = os.path.join(self.work.name, "missing.bin")
        for flags in ([], ["--json"]):
            with self.subTest(flags=flags):
                paths = ["--", self.samples, missing, self.clean]
                single = run([RUVO_SIG, "scan", "-r", *flags, self.database, *paths])
                self.assertEqual(single[0], 1, "a path named that is not there fails the scan")
                self.assertIn(b"missing.bin", single[2], "a missing file is reported")
                self.assert_same(
                    run(self.cluster_command("scan", "-r", *flags, self.database, *paths)), single)

    def test_test_report_is_the_one_process_report(self):
        # An older database that knew only A, under another title: the files
        # B identifies, and A's, are identified otherwise now.
        baseline = os.path.join(self.work.name, "old.txt")
        with open(baseline, "wb") as out:
            out.write(b"[Old A]\nsignature = DE AD BE EF\nep_only = false\n\n")
        for flags in ([], ["--json"], ["--baseline", baseline]):
            with self.subTest(flags=flags):
                single = run([RUVO_SIG, "test", *flags, "--samples", self.samples, "--clean",
                              self.clean, self.database])
                self.assertEqual(single[0], 0, single[2])
                self.assert_same(run(self.cluster_command(
                    "test", *flags, "--samples", self.samples, "--clean", self.clean,
                    self.database)), single)

    def test_a_worker_killed_mid_shard_changes_nothing(self):
        # A ruvo-sig that, the first time a worker runs it (mkdir is the
        # lock; the client only lists), says which worker runs it and waits
        # to be killed with it.
        marker = os.path.join(self.work.name, "worker.pid")
        lock = os.path.join(self.work.name, "first")
        wrapper = os.path.join(self.work.name, "slow-ruvo-sig")
        with open(wrapper, "w") as out:
            out.write(f"#!/bin/sh\ncase \" $* \" in *' --list '*) exec '{RUVO_SIG}' \"$@\";; esac\n"
                      f"if mkdir '{lock}' 2>/dev/null; then echo $PPID > '{marker}'; "
                      f"sleep 30; fi\nexec '{RUVO_SIG}' \"$@\"\n")
        os.chmod(wrapper, 0o755)
        paths = ["--", self.samples, self.clean]
        single = run([RUVO_SIG, "scan", "-r", self.database, *paths])
        command = self.cluster_command("scan", "-r", self.database, *paths)
        command[command.index(RUVO_SIG)] = wrapper
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 120
        while not os.path.exists(marker) or os.path.getsize(marker) == 0:
            self.assertLess(time.monotonic(), deadline, "no shard started")
            time.sleep(0.05)
        with open(marker) as pid:
            os.kill(int(pid.read()), signal.SIGKILL)
        out, err = process.communicate(timeout=300)
        self.assert_same((process.returncode, out, err), single)

    def test_a_local_cluster_of_its_own(self):
        paths = ["--", self.clean]
        single = run([RUVO_SIG, "scan", self.database, *paths])
        self.assert_same(run([sys.executable, RUVO_CLUSTER, "scan", "--local", "2", "--ruvo-sig",
                              RUVO_SIG, self.database, *paths]), single)


if __name__ == "__main__":
    unittest.main()
