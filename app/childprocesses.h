#pragma once

// Ends the web engine's helper processes, the program's only children, on the way
// out. They would end on their own once the program has gone, but only then; ending
// them first means a closed program leaves no process behind, even for a moment.
void endChildProcesses(int timeoutMs);
