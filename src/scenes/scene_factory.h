#pragma once
// The scenes the program makes by id, and what start-up asks of the layers
// the scenes draw with.

// Installs the scene factory into the scene manager, the stage-file start
// (the stage read into the pristine stage record), and the creation of the
// three fonts for start-up. Called once before start-up.
void InstallSceneFactory();
