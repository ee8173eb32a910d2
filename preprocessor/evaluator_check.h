#ifndef PREPROCESSOR_EVALUATOR_CHECK_H
#define PREPROCESSOR_EVALUATOR_CHECK_H

// Private to the library (not installed).

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace Plexary {

class Eval;

//! Refuses a `pv:evaluator` element (of a local parameter set or of an embedded part) that
//! names another evaluator than `eval`, located at it: values and parameters of one language
//! cannot be handed to another.
void checkEvaluatorElement(const Eval &eval, const xercesc::DOMElement *ev);

}

#endif
