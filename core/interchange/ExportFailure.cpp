/*
 * Builds the one-line message for a failed export from the file, the folder and the system's text
 * for the errno value given.
 */
#include "interchange/ExportFailure.h"

#include <cstring>

std::string ExportFailureText(const std::string& file, const std::string& folder, int error) {
    return "Can't write " + file + " in " + folder + " (" + std::strerror(error) +
           "). Export files go to the folder the last database or page was picked from: free "
           "some room there, or pick a database with \"+\" (or a page with Import) from another "
           "folder, then Go again ...";
}
