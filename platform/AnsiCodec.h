#pragma once

#include <QString>

#include <string>
#include <string_view>

// The boundary between the system's single-byte Windows-1252 texts and the
// widgets' Unicode: a character outside Windows-1252 becomes "?".
QString FromAnsi(std::string_view text);
std::string ToAnsi(const QString& text);
