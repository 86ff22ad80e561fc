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

