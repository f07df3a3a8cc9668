"""Cuts a list of files into shards of about equal bytes."""
import os

# At most this many files a shard, however small they are.
MAX_FILES = 4096


def file_size(path):
    try:
        return os.stat(path).st_size
    except OSError:
        return 0


def cut_shards(paths, shard_bytes):
    """The paths in their order, cut where a shard reaches `shard_bytes`
    (each shard holds at least one file)."""
    shards = []
    current = []
    size = 0
    for path in paths:
        current.append(path)
        size += file_size(path)
        if size >= shard_bytes or len(current) >= MAX_FILES:
            shards.append(current)
            current = []
            size = 0
    if current:
        shards.append(current)
    return shards
