/*
 * Defines only defaulted construction and destruction; reading and writing come from IndexedSet.
 */
#include "visualisation/indexed_face_set.h"

namespace Glimra {

IndexedFaceSet::IndexedFaceSet() = default;
IndexedFaceSet::~IndexedFaceSet() = default;

}
