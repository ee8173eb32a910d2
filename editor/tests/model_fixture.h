#ifndef JORVAKGUI_TESTS_MODEL_FIXTURE_H
#define JORVAKGUI_TESTS_MODEL_FIXTURE_H

// A fake main window over a fresh directory, with small helpers to read documents from text
// and to write the XML of a node back as text.

#include "editor/core/namespaces.h"
#include "editor/tests/fake_main_window.h"
#include "testsupport/temp_directory.h"
#include <string>
#include <gtest/gtest.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

namespace jorvakgui_test {

//! The namespace declarations of the model vocabularies, for documents written in tests.
inline std::string xmlns() {
  return std::string(" xmlns='") + Plexary::jorvakURI + "' xmlns:pv='" + Plexary::plexaryURI + "' xmlns:x='" +
         Plexary::jorvakXMLURI + "'";
}

//! The serialized form of a node (no XML declaration).
std::string serialize(const xercesc::DOMNode *node);
//! The canonical form of a file or a text (c14n with whitespace-only text dropped), by Python.
std::string canonical(const std::string &fileOrText, bool isFile);

//! Writes the runner's copy to `dir`/copy.xml, flattens it with the preprocessor `pp` and runs
//! its first step with the runner `flat` in `dir`. Empty on success, else what failed.
std::string runFirstStep(xercesc::DOMDocument *copy, const std::string &dir, const std::string &pp,
                         const std::string &flat);
//! Runs the model file with the runner program in `runDir` (made when missing); "" on success,
//! else the runner's output.
std::string runModel(const std::string &runner, const std::string &model, const std::string &runDir);
//! The names of the datasets that differ (in shape, type or any bit) between two HDF5 files or
//! stand in one only, by h5py; empty when the data are bitwise equal.
std::string differingDatasets(const std::string &a, const std::string &b);

class ModelTest : public testing::Test {
  protected:
    ModelTest();
    //! Writes `text` to `name` below the directory and parses it with the window's parser.
    xercesc::DOMDocument *document(const std::string &name, const std::string &text);
    xercesc::DOMElement *root(const std::string &text) { return document("doc.xml", text)->getDocumentElement(); }

    jorvak_test::TestDirectory dir;
    JorvakGUI::FakeMainWindow window;
};

}

#endif
