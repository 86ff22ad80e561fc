/*
 * Holds the program's single set of overrides, created on first use.
 */
#include "client/shell/SettingsLinks.h"

namespace settingslinks {

Overrides& overrides()
{
    static Overrides values;
    return values;
}

}  // namespace settingslinks
