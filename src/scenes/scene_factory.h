#pragma once
// The scenes the program makes by id, and what the shell asks of the scenes.

// Installs the scene factory into the scene manager, the stage-file start
// (the stage read into the pristine stage record) and the replay save's
// proposed name. Called once before start-up.
void InstallSceneFactory();

// Scene `id` comes next: the pictures its Init will load are decoded and
// built on workers from now on (the fade-out of the scene before runs
// meanwhile), and its loads take them.
void PrepareSceneEntry(int id);
