/*
 * Keeps a tree of visualisation objects and moves it between memory and a pair of files, XML for
 * the description and HDF5 for the data. Writing goes from the top-level group down, a child group
 * creating its data group inside its parent's. For a run the XML text waits in memory, then under
 * a temporary name, until publishSWMR renames it after the data. Reading takes a run mark from
 * each file, so that data of another run can be told apart, and builds the children from the XML
 * elements. The members hdf5File, unwrittenXML and pendingXML carry the state between these calls.
 */
#include "visualisation/group.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <unordered_set>
#include <boost/filesystem/operations.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/simple_attribute.h"
#include "xmlhelper/out_of_memory.h"
#include "xmlhelper/whole_file.h"
#include "xmlhelper/xml_file_lock.h"
#include "visualisation/group_reading.h"
#include "visualisation/object_factory.h"

using namespace xercesc;

namespace Glimra {

Group::Group() : expand("true") {}

Group::~Group() = default;

namespace {
[[noreturn]] void throwDuplicate(const std::string &name) {
  throw std::runtime_error("A object of name " + name + " already exists.");
}
}

void Group::addObject(const std::shared_ptr<Object> &object) {
  checkName(object->getName());
  if (hasChildNamed(object->getName()))
    throwDuplicate(object->getName());
  adopt(object);
}

void Group::adopt(const std::shared_ptr<Object> &object) {
  // The index is usable only while it has one entry for each child, so this is asked before the
  // list grows. A stale index is left for hasChildNamed to rebuild.
  const bool indexed = childNames.size() == objects.size();
  objects.push_back(object);
  object->parent = shared_from_this();
  if (indexed && !childNames.emplace(object->getName(), object.get()).second)
    childNames.clear(); // a duplicate adopted by the reader: no index fits
}

bool Group::hasChildNamed(const std::string &name) {
  if (childNames.size() != objects.size())
    indexChildNames();
  auto it = childNames.find(name);
  if (it == childNames.end())
    return false;
  // An entry keeps the name its child had when it was indexed. If the child is called otherwise
  // now, another child may still bear the name, so the answer comes from a new index.
  if (it->second->getName() == name)
    return true;
  indexChildNames(); // the child was renamed
  return childNames.count(name) != 0;
}

void Group::indexChildNames() {
  childNames.clear();
  for (auto &child : objects)
    childNames.emplace(child->getName(), child.get());
}

std::string Group::dataFileName(const std::string &xmlFileName) {
  static const std::string suffix = ".glmrx";
  // The name "run.glmrx" gives "run.glmrh5", and "run.xml" gives "run.xml.glmrh5". The length is
  // tested first because the subtraction would wrap for a name shorter than the suffix.
  if (xmlFileName.size() >= suffix.size() &&
      xmlFileName.compare(xmlFileName.size() - suffix.size(), suffix.size(), suffix) == 0)
    return xmlFileName.substr(0, xmlFileName.size() - suffix.size()) + ".glmrh5";
  return xmlFileName + ".glmrh5";
}

std::shared_ptr<Group> Group::getTopLevelGroup() {
  if (auto p = parent.lock())
    return p->getTopLevelGroup();
  return shared_from_this();
}

std::string Group::getFullName() {
  // Made once and then kept, so names, parents and the file name should be settled before the
  // first call. A group "car" directly below a top-level group with the file "run.glmrx" gets
  // "run.glmrx/car".
  if (fullName.empty()) {
    if (auto p = parent.lock())
      fullName = p->getFullName() + "/" + name;
    else
      fullName = fileName.empty() ? name : fileName;
  }
  return fullName;
}

void Group::write(bool writeXMLFile_, bool createDataFile) { writeFiles(writeXMLFile_, createDataFile, false); }

void Group::writeAtFirstRow() { writeFiles(true, true, true); }

void Group::writeFiles(bool writeXMLFile_, bool createDataFile, bool xmlAtFirstRow) {
  if (fileName.empty())
    fileName = name + ".glmrx";
  if (createDataFile) {
    // A later run of this writer makes its pair where the first one did, also after the
    // process changed its working folder.
    const bool again = xmlAtFirstRow && !unwrittenXMLFile.empty();
    // A new writer of a file starts only after the previous one has finished.
    hdf5File.reset();
    hdf5File = std::make_shared<H5::File>(dataFileName(again ? unwrittenXMLFile : fileName), H5::File::write);
    if (writeXMLFile_ && xmlAtFirstRow) {
      if (!again)
        unwrittenXMLFile = boost::filesystem::absolute(fileName).string();
      const auto doc = xmlDocument();
      unwrittenXML = markRun(*doc, *hdf5File, unwrittenXMLFile);
    }
    else if (writeXMLFile_)
      writeXML();
    // This must come before the children: a child group creates its HDF5 group in its parent's one
    // and throws where there is none.
    setDataGroup(hdf5File.get(), hdf5File);
    for (auto &child : objects)
      child->createHDF5File();
  } else if (writeXMLFile_)
    writeXML();
}

namespace {
const char runMarkTarget[] = "glimra-run";
const char runMarkAttribute[] = "runMark";

// FNV-1a, 64 bits, as 16 hexadecimal digits.
std::string hashOf(const std::string &bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const unsigned char c : bytes)
    h = (h ^ c) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}
}

std::shared_ptr<const std::string> Group::markRun(DOMDocument &doc, H5::File &data, const std::string &xmlFile) {
  // A scene too large for the memory left is said with the file it is written to.
  const Plexary::OutOfMemoryStage stage("writing the scene " + xmlFile);
  const std::string bytes = Plexary::Detail::serializedFileBytes(&doc, xmlFile);
  // The mark is the hash of the text before the mark is put in, since a text cannot readily
  // contain its own hash.
  const std::string mark = hashOf(bytes);
  data.createChildAttribute<H5::SimpleAttribute<std::string>>(runMarkAttribute)()->write(mark);
  // The serializer writes the declaration and every node before the root on a line of its
  // own: the instruction goes in as a line after the declaration, so that the description is
  // serialized once (a large one costs its first plotted step that much).
  const std::string declarationEnd = "?>\n";
  // Searching backwards from position 0 tests only the start of the text. The result is npos when
  // there is no declaration or no line break right after it.
  const std::size_t root = bytes.rfind("<?xml", 0) == 0 ? bytes.find(declarationEnd) : std::string::npos;
  Plexary::X x;
  // Without that line, or with other nodes before the root, the instruction goes into the document
  // itself, which is then serialized a second time.
  if (root == std::string::npos || doc.getDocumentElement()->getPreviousSibling()) {
    doc.insertBefore(doc.createProcessingInstruction(x % runMarkTarget, x % mark), doc.getDocumentElement());
    return std::make_shared<const std::string>(Plexary::Detail::serializedFileBytes(&doc, xmlFile));
  }
  const std::size_t at = root + declarationEnd.size();
  return std::make_shared<const std::string>(bytes.substr(0, at) + "<?" + runMarkTarget + " " + mark + "?>\n" +
                                             bytes.substr(at));
}

bool Group::runMarksDiffer() const {
  // A missing mark on either side counts as no difference: "" and "a1" do not differ, "a1" and
  // "b2" do.
  return !xmlRunMark.empty() && !dataRunMark.empty() && xmlRunMark != dataRunMark;
}

void Group::discard() {
  // The name in unwrittenXMLFile stays, so a later writeAtFirstRow still writes its pair to the
  // same place.
  unwrittenXML.reset();
  pendingXML.reset(); // its temporary goes
  if (hdf5File)
    hdf5File->discard();
}

std::shared_ptr<DOMDocument> Group::xmlDocument() {
  auto parser = Plexary::DOMParser::create();
  auto doc = parser->createDocument();
  // The writers of file names take the directory of the file being written from here.
  Plexary::X x;
  doc->setDocumentURI(x % fileName);
  writeXMLFile(doc.get());
  return doc;
}

void Group::writeXML() {
  const Plexary::OutOfMemoryStage stage("writing the scene " + fileName);
  Plexary::DOMParser::serialize(xmlDocument().get(), fileName);
}

namespace {
thread_local bool readsWithoutWaiting = false;
}

Group::ReadWithoutWaiting::ReadWithoutWaiting() : before(readsWithoutWaiting) { readsWithoutWaiting = true; }

// Restoring the earlier value lets these objects nest: when an inner one ends, the outer one still
// holds.
Group::ReadWithoutWaiting::~ReadWithoutWaiting() { readsWithoutWaiting = before; }

void Group::openDataFileToRead() {
  dataFileNotReady = false;
  if (parent.lock())
    return;
  const std::string h5Name = dataFileName(fileName);
  boost::system::error_code ec;
  if (boost::filesystem::exists(h5Name, ec)) {
    // The data group of an earlier read is given up before the file is opened, so a failure leaves
    // none behind.
    setDataGroup(nullptr, {});
    try {
      auto file = readsWithoutWaiting
                    ? std::make_shared<H5::File>(h5Name, H5::File::NoWait{}, closeRequestCallback, refreshCallback)
                    : std::make_shared<H5::File>(h5Name, H5::File::read, closeRequestCallback, refreshCallback);
      hdf5File = file;
      setDataGroup(hdf5File.get(), hdf5File);
    } catch (const H5::WriterNotReady &) {
      // This handler must stand before the general one, which would warn of a file that cannot be
      // opened when its writer is merely not ready yet.
      dataFileNotReady = true;
    } catch (...) {
      warnNoData("Unable to open the HDF5 File '" + h5Name + "'.");
    }
  }
  if (hdf5File && hdf5File->getID() >= 0 && hdf5File->hasChildAttribute(runMarkAttribute)) {
    try {
      dataRunMark = hdf5File->openChildAttribute<H5::SimpleAttribute<std::string>>(runMarkAttribute)->read();
    } catch (...) {
      // A mark that cannot be read counts as none, and runMarksDiffer then finds no difference.
      dataRunMark.clear();
    }
  }
}

DOMElement *Group::takeDescription(DOMDocument &doc) {
  DOMElement *root = doc.getDocumentElement();
  // Cleared first, so that a file without the instruction does not inherit the mark of an earlier
  // read. The loop looks only at the nodes before the root; of several instructions with this
  // target the last one counts.
  xmlRunMark.clear();
  for (DOMNode *n = doc.getFirstChild(); n && n != root; n = n->getNextSibling())
    if (n->getNodeType() == DOMNode::PROCESSING_INSTRUCTION_NODE &&
        Plexary::X() % static_cast<DOMProcessingInstruction *>(n)->getTarget() == runMarkTarget)
      xmlRunMark = Plexary::X() % static_cast<DOMProcessingInstruction *>(n)->getData();
  if (Plexary::wrapElement(root)->getTagName() != GLIMRA % "Group")
    throw Plexary::DOMEvalException("The root element must be of type {" + GLIMRA.getNamespaceURI() + "}Group", root);
  return root;
}

void Group::dropDataOfAnotherRun() {
  dataOfAnotherRun = true;
  msg(Warn) << "The data file " << dataFileName(fileName) << " belongs to another run than " << fileName
            << " (their run marks " << dataRunMark << " and " << xmlRunMark
            << " differ): its data are not shown. Reload the file once a run has written both." << std::endl;
  setDataGroup(nullptr, {});
  hdf5File.reset();
}

bool Group::isEnvironmentWithoutData() {
  if (!getEnvironment())
    return false;
  // With an error code, exists returns false instead of throwing when the file's state cannot be
  // found out; such a file counts as absent here.
  boost::system::error_code ec;
  if (boost::filesystem::exists(dataFileName(fileName), ec))
    throw std::runtime_error("This XML file is an environment file but a corresponding H5 file exists!");
  return true;
}

void Group::read() {
  // The group must be owned by a shared_ptr. The loop below pauses at most 100 times for 20 ms,
  // about 2 s in all, and parses the file anew after each pause. The steps run afterwards even if
  // describedBy still answers false.
  GroupReading reading(shared_from_this());
  // A run renames its description right after its data: one read between the two finds the
  // new data beside the last description, and the new description a moment later.
  for (int attempt = 0; !reading.describedBy(GroupReading::parse(fileName)) && attempt < 100; ++attempt)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  while (reading.step()) {
  }
}

void Group::initializeUsingXML(DOMElement *element) {
  initializeOwnUsingXML(element);
  // The names seen so far in a hash set: reading a group of n children stays linear in n
  // (addObject compares with every child).
  std::unordered_set<std::string> names;
  for (auto &child : objects)
    names.insert(child->getName());
  for (DOMElement *child = element->getFirstElementChild(); child; child = child->getNextElementSibling())
    if (std::shared_ptr<Object> object = objectOf(child)) {
      // The object reads its element first, because adoptRead then asks for its name. Its parent
      // link is not set before adoptRead, so reading an element must not rely on the parent.
      object->initializeUsingXML(child);
      adoptRead(object, child, names);
    }
}

void Group::initializeOwnUsingXML(DOMElement *element) {
  Object::initializeUsingXML(element);
  auto e = Plexary::wrapElement(element);
  if (e->hasAttribute("expand")) {
    auto v = e->getAttribute("expand");
    // Any other value leaves expand as it is, which is "true" for a new group.
    if (v == "false" || v == "0")
      expand = "false";
  }
  auto original = e->getEmbedData("Plexary_OriginalFilename");
  if (!original.empty())
    fileName = original;
}

std::shared_ptr<Object> Group::objectOf(DOMElement *child) {
  if (Plexary::wrapElement(child)->getTagName() == Plexary::PLEXARY % "evaluator")
    return nullptr;
  try {
    return ObjectFactory::create<Object>(child);
  } catch (const std::runtime_error &ex) {
    throw Plexary::DOMEvalException(ex.what(), child);
  }
}

void Group::adoptRead(const std::shared_ptr<Object> &object, DOMElement *child, std::unordered_set<std::string> &names) {
  try {
    checkName(object->getName());
    // The insertion both tests and records: a second child "wheel" finds the name taken, and the
    // error is then located at that child's element.
    if (!names.insert(object->getName()).second)
      throwDuplicate(object->getName());
    adopt(object);
  } catch (const std::runtime_error &ex) {
    throw Plexary::DOMEvalException(ex.what(), child);
  }
}

DOMElement *Group::writeXMLFile(DOMNode *parentNode) {
  DOMElement *element = Object::writeXMLFile(parentNode);
  Plexary::wrapElement(element)->setAttribute("expand", expand);
  for (auto &child : objects)
    child->writeXMLFile(element);
  return element;
}

void Group::createHDF5File() {
  auto p = parent.lock();
  if (!p || !p->getHDF5Group())
    throw std::runtime_error("The group " + name + " has no parent group with HDF5 data.");
  checkName(name);
  setDataGroup(p->getHDF5Group()->createChildObject<H5::Group>(name)(), p->getDataFile());
  for (auto &child : objects)
    if (!child->getEnvironment())
      child->createHDF5File();
}

void Group::openHDF5File() {
  openOwnHDF5Group();
  // A group without data ends the descent here, so one failure is not reported again for each
  // object below it.
  if (getHDF5Group())
    for (auto &child : objects)
      child->openHDF5File();
}

void Group::openOwnHDF5Group() {
  setDataGroup(nullptr, {});
  auto p = parent.lock();
  if (!p)
    throw std::runtime_error("This Group is not a top level group, something is wrong.");
  if (!getEnvironment())
    openOwnDataGroup(*p);
}

void Group::openOwnDataGroup(Group &p) {
  setDataGroup(nullptr, {});
  auto *pg = p.getHDF5Group();
  if (!pg) { // the parent's own failure was reported there
    msg(Debug) << "Unable to open the HDF5 Group '" << name << "'. Using 0 for all data." << std::endl;
    return;
  }
  try {
    setDataGroup(pg->openChildObject<H5::Group>(name), p.getDataFile());
  } catch (...) {
    setDataGroup(nullptr, {});
    warnNoData("Unable to open the HDF5 Group '" + name + "'.");
  }
}

H5::File &Group::requireFile(const char *operation) {
  if (!hdf5File)
    throw std::runtime_error(std::string(operation) + ": the group " + name + " has no data file.");
  return *hdf5File;
}

void Group::enableSWMR() {
  prepareSWMR();
  publishSWMR(true);
}

void Group::prepareSWMR() {
  H5::File &file = requireFile("enableSWMR");
  file.prepareSWMR();
  if (unwrittenXML) {
    // This refers into unwrittenXML, which is therefore released last. If prepare fails, the text
    // stays there and pendingXML is not replaced.
    const std::string &bytes = *unwrittenXML;
    auto pending = std::make_shared<Plexary::Detail::PendingWholeFile>();
    if (const int err = pending->prepare(unwrittenXMLFile, bytes.data(), bytes.size()))
      throw std::runtime_error("Writing " + unwrittenXMLFile + " failed: " + std::strerror(err));
    pendingXML = std::move(pending);
    unwrittenXML.reset();
  }
}

void Group::publishSWMR(bool syncFolder) {
  // While an XML file is pending, the data file is told not to sync its folder; the one sync at
  // the end covers both names.
  H5::File &file = requireFile("enableSWMR");
  // The data first: a viewer that reloads on the XML file's change finds its data published.
  file.publishSWMR(syncFolder && !pendingXML);
  if (!pendingXML)
    return;
  // Moved out, so pendingXML is empty from here on even when commit fails, and a second call
  // publishes no XML file. The local pointer keeps the destination at hand for the folder sync.
  const std::shared_ptr<Plexary::Detail::PendingWholeFile> pending = std::move(pendingXML);
  {
    Plexary::XMLFileLock lock(unwrittenXMLFile, true);
    if (const int err = pending->commit())
      throw std::runtime_error("Writing " + unwrittenXMLFile + " failed: " + std::strerror(err));
  }
  if (syncFolder)
    JorvakFileReplacement::syncFoldersOf({pending->destination(), file.getPublishedName()});
}

std::vector<std::string> Group::getPublishedFiles() const {
  std::vector<std::string> files;
  if (hdf5File)
    files.push_back(hdf5File->getPublishedName());
  // The XML file is listed only between prepareSWMR and publishSWMR, so a caller that needs both
  // names must ask before publishing.
  if (pendingXML)
    files.push_back(pendingXML->destination());
  return files;
}
std::vector<std::string> Group::getNewFiles() const {
  std::vector<std::string> files;
  if (hdf5File)
    files.push_back(hdf5File->getCreatingName());
  // The conditions and the order are those of getPublishedFiles, so each entry here belongs to the
  // entry at the same position there.
  if (pendingXML)
    files.push_back(pendingXML->temporaryName());
  return files;
}
void Group::flushIfRequested() { requireFile("flushIfRequested").flushIfRequested(); }
void Group::refresh() { requireFile("refresh").refresh(); }
std::vector<std::function<void()>> Group::refreshSteps() { return requireFile("refresh").refreshSteps(); }
void Group::requestFlush() {
  if (hdf5File)
    hdf5File->requestFlush();
}

}
