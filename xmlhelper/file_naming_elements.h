#ifndef XMLHELPER_FILE_NAMING_ELEMENTS_H
#define XMLHELPER_FILE_NAMING_ELEMENTS_H

// Where a model of the suite names another file: the one list that the editor (which rebases
// the names when a document moves) and the FMU creator (which carries the files a model reads
// while it runs) both go through. The schemas type some of these as file names, not all, so
// the list is kept here, once; a new element that names a file is added here.

#include "xmlhelper/namespaces.h"

namespace Plexary {

struct FileNamingElement {
    const char *uri, *localName;
    //! The attribute that holds the name; null: the element's text, a quoted string.
    const char *attribute;
    //! The model reads the file while it runs (a data file an FMU must carry); else the
    //! preprocessor reads it while it makes the flat model.
    bool readWhileRunning;
};

constexpr FileNamingElement fileNamingElements[] = {
  {plexaryURI, "Embed", "href", false},
  {plexaryURI, "Embed", "parameterHref", false},
  {plexaryURI, "fromFile", "href", false},
  {glimraURI, "ivFileName", nullptr, true},              // IvBody, IvScreenAnnotation
  {jorvakFlexibleBodyURI, "inputDataFileName", nullptr, true}, // ExternalFlexibleFfrBody's input data
  {jorvakURI, "inputDataFileName", nullptr, true},       // MagicFormula62's tyre property file
};

}

#endif
