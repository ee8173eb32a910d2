#ifndef FMI_MODEL_DATA_FILES_H
#define FMI_MODEL_DATA_FILES_H

// The files a model reads while it runs besides its XML (a tyre's property file, an FFR
// body's input data, an Inventor drawing): an FMU must carry them. The elements are those of
// xmlhelper/file_naming_elements.h that the model reads while it runs; these functions serve
// the FMU creator (flat models) and the preprocessed-XML instance (projects).

#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace JorvakFMI {

struct DataFileReference {
  // The element, for messages: "<file>, line <n>, element '<name>'".
  std::string where;
  // The file name as the element holds it, without its quotes.
  std::string written;
  // The file as the element's reader finds it: a relative name against the directory of the
  // file that holds the element (lexically normal, not resolved on the disk).
  boost::filesystem::path file;
};

// Every non-empty file name below `root` (the root included), in document order.
std::vector<DataFileReference> dataFileReferences(const xercesc::DOMElement *root);

// Where an FMU carries the file of `reference`: its path relative to `modelDirectory` (the
// directory of the model's file, which the FMU's resources/model stands for). Refused with a
// std::runtime_error that names the element and the name as written: a file that does not
// exist, an absolute name (the FMU would read the file of this machine) and a file outside
// `modelDirectory`.
boost::filesystem::path carriedPath(const DataFileReference &reference, const boost::filesystem::path &modelDirectory);

}

#endif
