"""What a worker runs for one shard; sent to the workers by value, so they
need ruvo-sig and the files, not this package."""
import hashlib
import os
import subprocess
import tempfile


def _private_folder():
    """The worker's own folder (Dask makes it for the worker alone); a new
    private one outside a worker."""
    try:
        from distributed import get_worker
        return get_worker().local_directory
    except ValueError:
        return tempfile.mkdtemp(prefix="ruvo-cluster-")


def _database_file(blob):
    """The database's bytes as a file of this worker, written once into
    the worker's private folder, so no other user can swap it."""
    folder = os.path.join(_private_folder(), "ruvo-databases")
    os.makedirs(folder, mode=0o700, exist_ok=True)
    path = os.path.join(folder, hashlib.sha256(blob).hexdigest() + ".txt")
    if not os.path.exists(path):
        fd, partial = tempfile.mkstemp(dir=folder)
        with os.fdopen(fd, "wb") as out:
            out.write(blob)
        os.replace(partial, path)
    return path


def scan_shard(ruvo_sig, flags, database_blobs, folder, paths):
    """Runs `ruvo-sig scan` on the shard's paths with one thread (the
    worker runs as many shards at once as it has threads), in `folder`, the
    client's current folder, so that relative paths name the same files on
    shared storage; returns its exit status, standard output and standard
    error."""
    databases = [_database_file(blob) for blob in database_blobs]
    listed = b"".join(path + b"\0" for path in paths)
    done = subprocess.run(
        [ruvo_sig, "scan", *flags, "--threads", "1", "--null", "--files-from", "-", *databases],
        input=listed, capture_output=True, check=False, cwd=folder)
    return done.returncode, done.stdout, done.stderr
