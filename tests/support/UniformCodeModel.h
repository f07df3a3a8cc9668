#pragma once

#include <string>

// While it lives, the programs the tests start price signatures by a model
// with no counts, so every byte is worth exactly the bits it fixes: the
// figures of tests about something other than the model stay exact.
class UniformCodeModel {
public:
    explicit UniformCodeModel(const std::string& path);
    UniformCodeModel(const UniformCodeModel&) = delete;
    UniformCodeModel& operator=(const UniformCodeModel&) = delete;
    ~UniformCodeModel();
};
