"""Runs ruvo-sig scan and test on a Dask cluster, one shard of files a task."""
