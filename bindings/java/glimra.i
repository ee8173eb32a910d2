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
%}

%include "glimra_reading.i"
