#ifndef XMLHELPER_XERCES_INTERNALS_H
#define XMLHELPER_XERCES_INTERNALS_H

// What the library reads and sets through Xerces-C's private classes and members, all in
// xerces_internals.cc (with the node links of document_copy.h and location_record.h). Each of
// these is used only while usesXercesInternals() holds; else the callers take Xerces-C's own
// calls, or go without.

#include <xercesc/util/XercesDefs.hpp>
#include "xmlhelper/export.h"

namespace XERCES_CPP_NAMESPACE {
class AbstractDOMParser;
class DOMAttr;
class DOMElement;
class DOMTypeInfo;
class Locator;
}

namespace Plexary::Detail {

//! Whether the internals are used: the Xerces-C loaded is the one this was built for, its own
//! calls read the links, types and scanner places made here as it reads its own (checked once,
//! at first use), and no test has switched them off.
PLEXARYHELPER_EXPORT bool usesXercesInternals();
//! With `on`, nothing here is used (as when the check at first use fails): for tests. Parsers
//! made while it holds keep Xerces-C's own type records.
PLEXARYHELPER_EXPORT void usePublicXercesCalls(bool on);
//! Xerces-C's own calls only, while it lives.
struct PublicXercesCallsOnly {
    PublicXercesCallsOnly() { usePublicXercesCalls(true); }
    ~PublicXercesCallsOnly() { usePublicXercesCalls(false); }
    PublicXercesCallsOnly(const PublicXercesCallsOnly &) = delete;
    PublicXercesCallsOnly &operator=(const PublicXercesCallsOnly &) = delete;
};

//! The parts of the check at first use, for tests.
enum class SelfCheck { none, library, userData, changeCount, scannerLines, links, types, release };
//! For tests: the check made again with `which` failing, its outcome in force until the next
//! call; with SelfCheck::none the outcome of the check at first use is in force again.
PLEXARYHELPER_EXPORT void failSelfCheck(SelfCheck which);
//! One part of the check failing, while it lives.
struct FailingSelfCheck {
    explicit FailingSelfCheck(SelfCheck which) { failSelfCheck(which); }
    ~FailingSelfCheck() { failSelfCheck(SelfCheck::none); }
    FailingSelfCheck(const FailingSelfCheck &) = delete;
    FailingSelfCheck &operator=(const FailingSelfCheck &) = delete;
};

//! The place of the scanner of `parser` in its text (line and column) while a callback of its
//! parse runs; null where the internals are not used (no public call gives it).
PLEXARYHELPER_EXPORT const XERCES_CPP_NAMESPACE::Locator *scannerLocator(const XERCES_CPP_NAMESPACE::AbstractDOMParser *parser);

//! The type record shared by all nodes of the type `{ns}name`, for the life of the process
//! (Xerces-C's own schema information makes one per node); null where the internals are not used.
const XERCES_CPP_NAMESPACE::DOMTypeInfo *sharedTypeInfo(const XMLCh *ns, const XMLCh *name);
//! Gives a node of Xerces-C's own DOM the record `type` of sharedTypeInfo; false where it did not
//! (no record, not a namespace-aware element or attribute of that DOM, internals not used).
bool setSchemaType(XERCES_CPP_NAMESPACE::DOMElement *e, const XERCES_CPP_NAMESPACE::DOMTypeInfo *type);
bool setSchemaType(XERCES_CPP_NAMESPACE::DOMAttr *a, const XERCES_CPP_NAMESPACE::DOMTypeInfo *type);

} // namespace Plexary::Detail

#endif
