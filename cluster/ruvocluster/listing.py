"""The files a scan reads, listed as ruvo-sig lists them."""
import os
import stat


def _join(folder, name):
    return folder + name if folder.endswith(b"/") else folder + b"/" + name


def _is_file(entry):
    """A regular file or a link to one; a link that cannot be followed (a
    loop, say) is neither, as for ruvo-sig."""
    try:
        return entry.is_file()
    except OSError:
        return False


def _add_folder(folder, recursive, targets):
    pending = [folder]
    while pending:
        current = pending.pop()
        files = []
        folders = []
        try:
            with os.scandir(current) as entries:
                for entry in entries:
                    # Regular files and links to them; folders, but not through links.
                    if _is_file(entry):
                        files.append(_join(current, entry.name))
                    elif entry.is_dir(follow_symlinks=False):
                        folders.append(_join(current, entry.name))
        except OSError:
            # ruvo-sig reports the folder it could not read.
            targets.append(current)
            continue
        targets.extend(sorted(files))
        if recursive:
            # Taken from the back: the first by name is walked first.
            pending.extend(sorted(folders, reverse=True))


def list_targets(paths, recursive):
    """Each path (bytes) in turn: a folder stands for its files sorted by
    name (and with `recursive` those of its subfolders), anything else for
    itself, so that ruvo-sig reports what it cannot read."""
    targets = []
    for path in paths:
        try:
            is_folder = stat.S_ISDIR(os.stat(path).st_mode)
        except OSError:
            is_folder = False
        if is_folder:
            _add_folder(path, recursive, targets)
        else:
            targets.append(path)
    return targets
