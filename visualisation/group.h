#ifndef GLIMRA_GROUP_H
#define GLIMRA_GROUP_H

// The group of the visualisation model. A group without parent is a top-level group and
// owns the visualisation file pair: the XML file "<name>.glmrx" that describes the whole
// tree and the HDF5 data file "<name>.glmrh5" with one HDF5 group per object that has data.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include "visualisation/object.h"
#include "visualisation/export.h"
#include <xercesc/dom/DOMDocument.hpp>

namespace H5 {
class File;
}
namespace Plexary::Detail {
class PendingWholeFile;
}

namespace Glimra {

class GLIMRA_EXPORT Group : public Object, public std::enable_shared_from_this<Group> {
    friend class ObjectFactory;
    friend class GroupReading;

  protected:
    Group();
    //! Shares the source's children and data file.
    Group(const Group &) = default;
    ~Group() override;

  public:
    //! Appends a child and sets its parent link. Throws std::runtime_error for an empty or
    //! unusable name (see Object::checkName) and "A object of name <name> already exists."
    //! for a name a child has; std::bad_weak_ptr when this group is not shared-owned.
    //! O(1) on average: the names of the children are indexed.
    void addObject(const std::shared_ptr<Object> &object);
    std::vector<std::shared_ptr<Object>> &getObjects() { return objects; }

    bool getExpand() const { return expand == "true"; }
    void setExpand(bool e) { expand = e ? "true" : "false"; }
    const std::string &getFileName() const { return fileName; }
    void setFileName(const std::string &fileName_) { fileName = fileName_; }
    //! The data file; empty until write creates it or read opens it.
    std::shared_ptr<H5::File> &getHDF5File() { return hdf5File; }
    //! Taken by the data file at the next read; they run on the file's listener thread.
    void setCloseRequestCallback(const std::function<void()> &f) { closeRequestCallback = f; }
    void setRefreshCallback(const std::function<void()> &f) { refreshCallback = f; }

    //! The data file name paired with a visualisation file name: a ".glmrx" suffix is
    //! replaced by ".glmrh5", any other name gets ".glmrh5" appended (so it never names the
    //! XML file or another file the caller chose).
    static std::string dataFileName(const std::string &xmlFileName);

    //! Writer side, top-level group: writes the XML file (`writeXMLFile_`) and creates the
    //! data file with the HDF5 groups and series of every object (`createDataFile`). The file
    //! name defaults to the name followed by ".glmrx".
    void write(bool writeXMLFile_ = true, bool createDataFile = true);
    //! Writer side, top-level group, for a run: creates the data file as write() does and
    //! makes the XML file's content now, but writes the XML file only when enableSWMR
    //! publishes the data file (at the run's first row), so that a run that ends before it
    //! (discard) leaves the last run's pair of files as they were. Called again for a later
    //! run of the same tree, it makes the pair anew where the first call made it.
    void writeAtFirstRow();
    //! Writer side: whether the XML file made by writeAtFirstRow still waits for the data
    //! file's publication.
    bool isDescriptionWaiting() const { return unwrittenXML != nullptr; }
    //! Writer side: ends the files of a run that may have written no row. Unpublished, the
    //! XML content waiting for the first row is dropped and the new data file removed
    //! (H5::File::discard): the last run's files stay. Published, the data file is closed.
    void discard();
    //! Reader side, top-level group with its file name set: reads the XML file (without
    //! XInclude; DOCTYPEs are refused) and opens the data file when it exists. In steps, for a
    //! reader that answers its user between them: GroupReading.
    void read();
    //! While one lives, reads on its thread open the data file without waiting for its writer
    //! (H5::File::NoWait), for a thread that must stay free (a window's): a data file whose
    //! writer has not made it readable yet is left unopened, without a warning, and
    //! isDataFileNotReady says so.
    class GLIMRA_EXPORT ReadWithoutWaiting {
      public:
        ReadWithoutWaiting();
        ~ReadWithoutWaiting();
        ReadWithoutWaiting(const ReadWithoutWaiting &) = delete;
        ReadWithoutWaiting &operator=(const ReadWithoutWaiting &) = delete;

      private:
        bool before;
    };
    bool isDataFileNotReady() const { return dataFileNotReady; }

    //! The objects of this file (top-level group) whose data could not be opened when it
    //! was read, each told on the Warn stream: they show no data.
    int getUnreadableData() const { return unreadableData; }
    //! Whether the data file read belongs to another run than the XML file: a run publishes
    //! its pair with one mark in both (the processing instruction "<?glimra-run <mark>?>"
    //! before the root element, the root attribute "runMark" of the data file; a hash of the
    //! description, so that equal descriptions get equal files). read() waits a moment for
    //! the description of the data found (a run renames it right after its data) and then
    //! shows the tree without data, saying so on the Warn stream. Files without a mark pair
    //! as before.
    bool isDataOfAnotherRun() const { return dataOfAnotherRun; }

    //! Forward to the data file (std::runtime_error without one). enableSWMR publishes the
    //! data file and then the XML file waiting for the first row (writeAtFirstRow):
    //! prepareSWMR makes both ready under their temporary names, on disk (a failure keeps
    //! the last run's pair; discard drops the new one), and publishSWMR renames them, the
    //! data first. A reader between the two renames finds the run marks differ (see
    //! isDataOfAnotherRun); a writer that publishes the pair with other files all or none
    //! keeps the last ones aside around the renames (filereplacement/joint_publication.h).
    //! `syncFolder` false leaves the folder's sync to the caller (getPublishedFiles names
    //! the files).
    void enableSWMR();
    void prepareSWMR();
    void publishSWMR(bool syncFolder = true);
    //! The absolute names that publishSWMR gives the data file and the XML file ready for it.
    std::vector<std::string> getPublishedFiles() const;
    //! The temporaries that publishSWMR renames over them, in the same order.
    std::vector<std::string> getNewFiles() const;
    void flushIfRequested();
    void refresh();
    //! refresh() in steps, each of one node of the data file's tree (H5::File::refreshSteps);
    //! they are run while this group keeps its data file open.
    std::vector<std::function<void()>> refreshSteps();
    //! Asks the writer to flush; nothing without a data file.
    void requestFlush();

    std::shared_ptr<Group> getTopLevelGroup();
    std::string getFullName() override;
    void initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;
    void createHDF5File() override;
    void openHDF5File() override;

  private:
    //! write() and writeAtFirstRow().
    void writeFiles(bool writeXMLFile_, bool createDataFile, bool xmlAtFirstRow);
    void writeXML();
    //! The XML file's document, made of the tree as it is now.
    std::shared_ptr<xercesc::DOMDocument> xmlDocument();
    // The parts of read() (GroupReading's steps).
    //! Opens the data file where it exists (top-level group) and reads its run mark.
    void openDataFileToRead();
    //! Checks the document's root and reads its run mark (runMarksDiffer compares then).
    xercesc::DOMElement *takeDescription(xercesc::DOMDocument &doc);
    //! Shows the group without data, with a warning, as the data of another run.
    void dropDataOfAnotherRun();
    //! Whether the group is an environment, which has no data (throws when its data file exists).
    bool isEnvironmentWithoutData();
    //! The group's own part of initializeUsingXML: its attributes, not its children.
    void initializeOwnUsingXML(xercesc::DOMElement *element);
    //! The object of a child element, made and not yet initialised (null for an evaluator).
    static std::shared_ptr<Object> objectOf(xercesc::DOMElement *child);
    //! Adopts the object read from `child`, refusing an unusable name and one of `names` (the
    //! names read before), located at `child`.
    void adoptRead(const std::shared_ptr<Object> &object, xercesc::DOMElement *child,
                   std::unordered_set<std::string> &names);
    //! The part of openHDF5File for this group's own data group.
    void openOwnHDF5Group();
    //! Marks a run's pair: the mark on the data file and the XML file's bytes with the mark
    //! before their root (the document serialized once).
    static std::shared_ptr<const std::string> markRun(xercesc::DOMDocument &doc, H5::File &data,
                                                      const std::string &xmlFile);
    //! The run marks read (empty where a file has none) differ.
    bool runMarksDiffer() const;
    //! Appends a child whose name is checked and sets its parent link.
    void adopt(const std::shared_ptr<Object> &object);
    //! Whether a child has the name.
    bool hasChildNamed(const std::string &name);
    void indexChildNames();
    H5::File &requireFile(const char *operation);
    //! Opens the HDF5 group of this name in the data group of `p`; a failure only writes a
    //! Debug line and leaves no data group.
    void openOwnDataGroup(Group &p);

    // Declaration order fixes the order of release: callbacks, data file, file name,
    // expand flag, children.
    std::vector<std::shared_ptr<Object>> objects;
    // Name -> child, for the duplicate check of addObject: a group of many children must not
    // compare each new one with all. Made again when it does not fit the list (changed
    // through getObjects) or names a child that was renamed since (a child renamed to a
    // name is found under it once the index is made again).
    std::unordered_map<std::string, const Object *> childNames;
    std::string expand;
    std::string fileName;
    std::shared_ptr<H5::File> hdf5File;
    //! The XML file's bytes made by writeAtFirstRow, until enableSWMR writes them.
    std::shared_ptr<const std::string> unwrittenXML;
    //! That content on disk under its temporary name, from prepareSWMR to publishSWMR.
    std::shared_ptr<Plexary::Detail::PendingWholeFile> pendingXML;
    // Where it goes: named when the data file is made, so that a writer that changes its working
    // folder before the first row (an FMU instance) writes it beside its data file.
    std::string unwrittenXMLFile;
    std::function<void()> closeRequestCallback;
    std::function<void()> refreshCallback;
    int unreadableData{0};
    std::string xmlRunMark, dataRunMark;
    bool dataOfAnotherRun{false};
    bool dataFileNotReady{false};
    friend class Object; // counts what warnNoData tells
};

}

#endif
