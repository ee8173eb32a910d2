/* The loader library of the Java binding: the two native methods that the binding's loader
 * calls around loading libglimrajava. On this platform the libraries find what they depend on
 * through their run-time search path, so both do nothing. C only: the library loads on a
 * system that has none of the suite's other libraries. */
#include <jni.h>

JNIEXPORT void JNICALL Java_org_jorvak_glimra_glimraJNI_storeAndSetDLLSearchDirectory(JNIEnv *env, jclass cls,
                                                                                       jstring dir) {
  (void)env;
  (void)cls;
  (void)dir;
}

JNIEXPORT void JNICALL Java_org_jorvak_glimra_glimraJNI_restoreDLLSearchDirectory(JNIEnv *env, jclass cls) {
  (void)env;
  (void)cls;
}
