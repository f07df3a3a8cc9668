#pragma once

#include <QString>

#include <string>
#include <string_view>

// The boundary between the system's single-byte texts and the widgets'
// Unicode. Texts are shown as ShownCharacters reads them (a title typed as
// UTF-8 shows as written); what comes back from a widget is Windows-1252, or
// UTF-8 when Windows-1252 cannot hold all of it, so nothing typed is lost.
QString FromAnsi(std::string_view text);
std::string ToAnsi(const QString& text);
