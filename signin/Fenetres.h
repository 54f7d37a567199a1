// Installs, in the program-wide values, the openers of the windows that other
// subsystems open (see Fenetres in Contexte.h). Called once at start-up by
// the program, and by the tests that run the whole tree of windows.
#pragma once

namespace oka {

class Contexte;

void InstalleFenetres(Contexte& ctx);

} // namespace oka
