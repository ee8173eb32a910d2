#ifndef JORVAKFMI_MODEL_GUID_H
#define JORVAKFMI_MODEL_GUID_H

// The GUID of the model an FMU carries, by which a host tells one model from another (and
// keeps what it learnt of a model under it): a digest of everything that makes the model as
// the FMU carries it, so that two models that differ anywhere (also in a value that no
// variable exposes) get two GUIDs, and one model exported twice keeps its GUID.

#include <string>

#include <boost/filesystem/path.hpp>

namespace JorvakFMI {

// The name-based UUID (SHA-1, RFC 4122 version 5), in braces, of the model description
// (with an empty guid attribute) and of every file below the FMU's model folder
// (resources/model: the model's own file, the files it embeds, references or reads, its
// parameters and evaluator inputs as exported, a compiled model's library), each by its
// name relative to the folder and its content, in the order of the names. Byte code that an
// evaluator left beside its sources (__pycache__) is derived, not part of the model. Throws
// std::runtime_error naming a file that cannot be read.
std::string modelGUID(const std::string &descriptionWithEmptyGUID, const boost::filesystem::path &modelFolder);

// The description with `guid` in its root element's empty guid attribute (the first one: no
// text of the model holds a quote unescaped).
std::string withGUID(std::string descriptionWithEmptyGUID, const std::string &guid);

}

#endif
