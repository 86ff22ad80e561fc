#pragma once

#include "client/parts/PartLinks.h"

class LanguagePart;

// The links of a part on the language floor: those of the floors below and languagePart().
class hvLanguageFloorLinks : public hvLinksTier<hvLanguageFloorLinks, hvPartLinks> {
public:
    LanguagePart& languagePart() const { return *partSet().language; }

protected:
    using hvLinksTier::hvLinksTier;
};

// This floor's parts of the program's main form (only while it exists), for code that nothing
// hands links to.
inline LanguagePart& languagePart() { return hvLanguageFloorLinks::Of(MainFormLinks()).languagePart(); }
