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

// Where an FMU carries `file` (a name the model reads) below `directory`: the name as the
// model spells it, relative to the directory, so that the model finds it in the FMU under that
// name (a symbolic link is carried under its own name, with its target's content). Where that
// name does not lie below the directory as spelt (the directory reached another way), the
// folders are resolved and the file's own name is kept. Empty when the file does not lie
// below the directory.
boost::filesystem::path carriedName(const boost::filesystem::path &file, const boost::filesystem::path &directory);

// Where an FMU carries the file of `reference`: its carriedName below `modelDirectory` (the
// directory of the model's file, which the FMU's resources/model stands for). Refused with a
// std::runtime_error that names the element and the name as written: a file that does not
// exist, one that is no regular file (a FIFO, a device: said what it is), an absolute name
// (the FMU would read the file of this machine) and a file outside `modelDirectory`.
boost::filesystem::path carriedPath(const DataFileReference &reference, const boost::filesystem::path &modelDirectory);

}

#endif
