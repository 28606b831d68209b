#pragma once
// The blackboard-image search at intake, through the blackboard recogniser.

// Switches the search off and initialises the recogniser with the folder "bdata" of the program folder.
// True when the recogniser is ready.
bool B_Init_Cluster();
