#pragma once
#include <QString>

// The processor's marketing name as the system reports it (the first "model name" of
// /proc/cpuinfo); empty when it cannot be read.
QString ProcessorNameString();
// Logical processors the program may run on.
int ProcessorCount();
