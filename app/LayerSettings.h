// What the program gives the layers under it.
#pragma once

// The windows' class, which task bars group and name the windows by, and the
// notice for names that code page 1251 cannot hold. Before any window is made.
void SetUpLayers();
