// The sample game's entry class, which the launcher's code loader finds by its full name
// "GameEntry" and whose public static StartGame it calls once the code packages are loaded
// (again at each return to the launcher). Main thread, called from the loader's routine.
#pragma once

class GameEntry {
public:
    static void StartGame();
};
