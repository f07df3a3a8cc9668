/*
 * Wraps one FileMapping, opened without a buffer so that the file is mapped, and refuses empty
 * files.
 */
#include "files/MappedFile.h"

CMappedFile::~CMappedFile() {
    Close();
}

bool CMappedFile::Open(const std::string& path) {
    if (!Close()) {
        return false;
    }
    if (mapping_.Open(path) != FileMapping::Outcome::Mapped || mapping_.Size() == 0) {
        mapping_.Close();
        return false;
    }
    return true;
}

bool CMappedFile::Close() {
    return mapping_.Close();
}
