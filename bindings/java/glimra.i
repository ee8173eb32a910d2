// The visualisation's reading side in Java (package org.jorvak.glimra).
%module(jniclassname="glimraJNI") glimra

// Errors of the library reach Java as RuntimeException with their text.
%exception {
  try {
    $action
  } catch (const std::exception &ex) {
    SWIG_JavaThrowException(jenv, SWIG_JavaRuntimeException, ex.what());
    return $null;
  }
}

// Loads the loader library and the binding library from the jar's own directory.
%pragma(java) jniclasscode=%{
  static {
    try {
      java.io.File dir = new java.io.File(glimraJNI.class.getProtectionDomain().getCodeSource().getLocation().toURI()).getParentFile();
      System.load(new java.io.File(dir, "libglimrajavaloadJNI.jni").getPath());
      storeAndSetDLLSearchDirectory(dir.getPath());
      System.load(new java.io.File(dir, "libglimrajava.jni").getPath());
      restoreDLLSearchDirectory();
    } catch (java.net.URISyntaxException e) {
      throw new RuntimeException(e);
    }
  }
  public final static native void storeAndSetDLLSearchDirectory(String dir);
  public final static native void restoreDLLSearchDirectory();
  // A program's objects are not collected before the JVM ends: the data files its groups
  // opened are closed here, so that no reader stays registered with a file's writer.
  static {
    Runtime.getRuntime().addShutdownHook(new Thread(glimraJNI::closeAllDataFiles));
  }
%}
%native(closeAllDataFiles) void closeAllDataFiles();

// Every data file a group of this program reads is also closed at the JVM's end; close()
// closes it earlier (the bodies then have no rows).
%{
#include <memory>
#include <mutex>
#include <vector>
#include "visualisation/group.h"
namespace {
std::mutex readGroupsMutex;
std::vector<std::weak_ptr<Glimra::Group>> readGroups;
}
extern "C" SWIGEXPORT void JNICALL Java_org_jorvak_glimra_glimraJNI_closeAllDataFiles(JNIEnv *, jclass) {
  std::lock_guard<std::mutex> lock(readGroupsMutex);
  for (auto &g : readGroups)
    if (auto group = g.lock())
      group->getHDF5File().reset();
  readGroups.clear();
}
%}
%ignore Glimra::Group::read;
%rename(read) Glimra::Group::readAndRegister;
%extend Glimra::Group {
  void readAndRegister() {
    $self->read();
    std::lock_guard<std::mutex> lock(readGroupsMutex);
    readGroups.push_back($self->shared_from_this());
  }
  void close() { $self->getHDF5File().reset(); }
}

%include "glimra_reading.i"
