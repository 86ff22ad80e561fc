#pragma once
#include <QString>

// Where the built program folder and the source tree are, as CTest hands them to every test.
namespace testenv {
QString programFolder();   // build/bin/, ends with '/'
QString sourceDir();       // top of the source tree, ends with '/'
}
