// Start, skip, cancel and the close question.
#include "Unit1.h"

void TForm1::BStartClick(TObject*) {}
void TForm1::BStopClick(TObject*) {}
void TForm1::Button4Click(TObject*) {}
void TForm1::FormCloseQuery(TObject*, bool&) {}
