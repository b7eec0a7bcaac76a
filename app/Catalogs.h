// The tool's message catalogs and the toolkit's own, for the user's language.
#pragma once

#include <string>

// Looks for the catalogs beside the program (installed or in the build tree) and loads them for the
// language the environment asks for. Needs the toolkit's base library only, so the commands, which
// start no window, share it with the window.
void LoadMessageCatalogs();

// The language the texts are shown in, as a code without its region ("de", "fr"); empty for English.
std::string UserLanguage();
