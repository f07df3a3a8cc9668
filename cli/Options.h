#pragma once

#include <CLI/CLI.hpp>

#include <string>

// Validators for hexadecimal and decimal option values ("12XZ" is refused).
const CLI::Validator& HexNumber();
const CLI::Validator& DecimalNumber();
