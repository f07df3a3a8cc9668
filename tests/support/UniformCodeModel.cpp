/*
 * Writes a default-constructed model to the given path and names that path in an environment
 * variable, which child processes inherit until the destructor unsets it.
 */
#include "support/UniformCodeModel.h"

#include <cstdlib>
#include <fstream>

#include "quality/ActiveCodeModel.h"
#include "quality/CodeModel.h"

UniformCodeModel::UniformCodeModel(const std::string& path) {
    const std::string bytes = CodeModel().Serialize();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
    setenv(kCodeModelVariable, path.c_str(), 1);
}

UniformCodeModel::~UniformCodeModel() {
    unsetenv(kCodeModelVariable);
}
