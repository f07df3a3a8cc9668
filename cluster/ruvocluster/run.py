"""A Dask cluster to run shards on: one already running, or a local one
made for the run."""
import os
import sys
import tempfile
import time

import cloudpickle
from dask.distributed import Client, LocalCluster

from ruvocluster import task

# How long a scheduler may be without workers before the run gives up.
WORKERS_TIMEOUT = 60

# The task travels by value, so the workers need no copy of this package.
cloudpickle.register_pickle_by_value(task)


class ClusterRun:
    """Connects to `scheduler`, or starts `local` worker processes (one a
    core when None) of one thread each."""

    def __init__(self, scheduler, local):
        self._scheduler = scheduler
        self._local = local
        self._cluster = None
        self._client = None
        self._scratch = None

    def __enter__(self):
        if self._scheduler:
            self._client = Client(self._scheduler)
            try:
                self._client.wait_for_workers(1, timeout=WORKERS_TIMEOUT)
            except TimeoutError:
                self._client.close()
                raise SystemExit(f"ruvo-cluster: the scheduler at {self._scheduler} has had no "
                                 f"worker for {WORKERS_TIMEOUT} seconds; start some with "
                                 f"`dask worker {self._scheduler}`.") from None
        else:
            self._scratch = tempfile.TemporaryDirectory(prefix="ruvo-cluster-")
            self._cluster = LocalCluster(
                n_workers=self._local or os.cpu_count() or 1, threads_per_worker=1,
                processes=True, dashboard_address=None, local_directory=self._scratch.name)
            self._client = Client(self._cluster)
        return self

    def __exit__(self, *failure):
        self._client.close()
        if self._cluster is not None:
            self._cluster.close()
            self._scratch.cleanup()

    def scan(self, ruvo_sig, flags, databases, shards):
        """Submits one scan task a shard and yields each task's (status,
        stdout, stderr) in the shards' order, while later ones still run.
        A worker lost mid-shard has its shard run again elsewhere."""
        sent = self._client.scatter(databases, broadcast=True)
        folder = os.getcwd()
        futures = [self._client.submit(task.scan_shard, ruvo_sig, flags, sent, folder, shard,
                                       pure=False)
                   for shard in shards]
        progress = _Progress(len(shards)) if sys.stderr.isatty() else None
        for shard, future in zip(shards, futures):
            result = future.result()
            if progress:
                progress.done(len(shard))
            yield result
        if progress:
            progress.end()


class _Progress:
    """Shards done and files a second, on one terminal line."""

    def __init__(self, total):
        self._total = total
        self._shards = 0
        self._files = 0
        self._start = time.monotonic()

    def done(self, files):
        self._shards += 1
        self._files += files
        rate = self._files / max(time.monotonic() - self._start, 1e-3)
        sys.stderr.write(f"\r\033[Kruvo-cluster: {self._shards} of {self._total} shards, "
                         f"{rate:.0f} files a second")
        sys.stderr.flush()

    def end(self):
        sys.stderr.write("\r\033[K")
        sys.stderr.flush()
