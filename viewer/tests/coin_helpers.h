#ifndef GLIMRAGUI_TESTS_COIN_HELPERS_H
#define GLIMRAGUI_TESTS_COIN_HELPERS_H

// Small Coin helpers of the viewer tests: a node in Inventor's file form, a bounding box.

#include <Inventor/SbBox3f.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoOutput.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoWriteAction.h>
#include <cstdlib>
#include <string>

namespace glimra_test {

inline std::string writeToString(SoNode *node) {
  SoOutput out;
  out.setBuffer(std::malloc(1024), 1024, std::realloc);
  SoWriteAction write(&out);
  write.apply(node);
  void *buffer;
  size_t size;
  out.getBuffer(buffer, size);
  std::string text(static_cast<char *>(buffer), size);
  std::free(buffer);
  return text;
}

// The box of what node or path draws (a default viewport).
template<class NodeOrPath>
SbBox3f boundingBox(NodeOrPath *what) {
  SoGetBoundingBoxAction bbox{SbViewportRegion()};
  bbox.apply(what);
  return bbox.getBoundingBox();
}

}

#endif
