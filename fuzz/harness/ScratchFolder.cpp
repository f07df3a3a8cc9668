/*
 * Shares one static folder, whose destructor does not run after an abort.
 */
#include "harness/ScratchFolder.h"

#include "support/TempDir.h"

const std::string& ScratchFolder() {
    static const TempDir folder;
    return folder.Path();
}
