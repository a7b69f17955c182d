#pragma once
// The scenes the program makes by id, for the scene manager.

// Installs the factory into the scene manager (start-up calls it once).
void InstallSceneFactory();
