#ifndef RUNNER_FLAT_UNITS_H
#define RUNNER_FLAT_UNITS_H

// Private to libjorvakflatxml.

#include <xercesc/util/XercesDefs.hpp>

namespace XERCES_CPP_NAMESPACE {
class DOMDocument;
}

namespace Jorvak {

//! Converts every value of the document that carries a `unit` or `convertUnit` attribute into
//! the base unit, as the preprocessor does (the unit table, the evaluator of flat documents,
//! the same text written), and removes the attribute: the kernel reads every value as written.
//! A vector or matrix in the entry form (`xmlVector`, `xmlMatrix` of the preprocessor's
//! vocabulary, which the schemas allow in every value and the editor writes) becomes its text
//! too, its unit applied. Any other value in element form with a unit is refused at its
//! element. Documents without such values are left as they are and load no evaluator.
void convertFlatUnits(xercesc::DOMDocument *doc);

}

#endif
