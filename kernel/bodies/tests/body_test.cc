// Bodies: ownership and names of frames and contours, look-ups, the frame of reference and
// the forwarding of sizes and resets.
#include <gtest/gtest.h>

#include "kernel/bodies/body.h"
#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contours/contour.h"
#include "kernel/contours/rigid_contour.h"
#include "kernel/core/jorvak_error.h"
#include "testsupport/kernel_temp_dir_test.h"

using namespace Jorvak;

namespace {

std::string errorOf(const std::function<void()> &f) {
  try {
    f();
  } catch (const JorvakError &e) {
    return e.getErrorMessage();
  }
  return "";
}

}

// A frame or contour has one owner: one of another body, or a null, is refused before the
// body takes it (the second owner would delete it twice).
TEST(BodyTest, FramesAndContoursOfAnotherOwnerAreRefused) {
  Body first("First"), second("Second");
  auto *frame = new FixedRelativeFrame("F");
  auto *contour = new RigidContour("C");
  first.addFrame(frame);
  first.addContour(contour);
  EXPECT_EQ(errorOf([&] { second.addFrame(frame); }),
            "The frame \"F\" belongs to \"" + first.getPath() + "\" already; an element has one owner only.");
  EXPECT_EQ(errorOf([&] { second.addContour(contour); }),
            "The contour \"C\" belongs to \"" + first.getPath() + "\" already; an element has one owner only.");
  EXPECT_EQ(errorOf([&] { second.addFrame(nullptr); }), "No frame given (a null pointer).");
  EXPECT_EQ(errorOf([&] { second.addContour(nullptr); }), "No contour given (a null pointer).");
  EXPECT_EQ(second.getFrame("F", false), nullptr);
  EXPECT_EQ(second.getContour("C", false), nullptr);
  EXPECT_EQ(frame->getParent(), &first);
}

TEST(BodyTest, FramesAndContoursByName) {
  Body b("B");
  b.addFrame(new FixedRelativeFrame("P"));
  b.addContour(new RigidContour("P"));  // a frame and a contour may share a name
  // A refused frame or contour stays with the caller.
  FixedRelativeFrame secondP("P"), unnamed("");
  RigidContour secondContour("P");
  EXPECT_EQ(errorOf([&] { b.addFrame(&secondP); }),
            "(Body::addFrame): The body can only comprise one frame by the name \"P\"!");
  EXPECT_EQ(errorOf([&] { b.addContour(&secondContour); }),
            "(Body::addContour): The body can only comprise one contour by the name \"P\"!");
  EXPECT_EQ(errorOf([&] { b.addFrame(&unnamed); }), "A empty object name is not allowed!");
  EXPECT_EQ(b.getFrame("Q", false), nullptr);
  EXPECT_EQ(errorOf([&] { b.getFrame("Q"); }), "(Body::getFrame): The body comprises no frame \"Q\"!");
  EXPECT_EQ(errorOf([&] { b.getContour("Q"); }), "(Body::getContour): The body comprises no contour \"Q\"!");
  EXPECT_EQ(errorOf([&] { b.getChildByContainerAndName("Link", "P"); }), "Unknown container 'Link'.");
  EXPECT_EQ(b.getChildByContainerAndName("Frame", "P"), b.getFrames()[0]);
  Body other("O");
  auto *f = new FixedRelativeFrame("F");
  other.addFrame(f);
  EXPECT_EQ(b.frameIndex(f), -1);
  EXPECT_EQ(other.frameIndex(f), 0);
}

TEST(BodyTest, SizesAndResetsReachFramesAndContours) {
  Body b("B");
  auto *f = new FixedRelativeFrame("P");
  auto *c = new RigidContour("K");
  b.addFrame(f);
  b.addContour(c);
  b.sethSize(7, 1);
  b.sethInd(3, 1);
  EXPECT_EQ(f->gethSize(1), 7);
  EXPECT_EQ(c->gethInd(1), 3);
  f->setUpdatePositions(false);
  b.resetPositionsUpToDate();
  EXPECT_TRUE(f->getUpdatePositions());
}

TEST(BodyTest, OwnFrameAsFrameOfReferenceIsRefused) {
  Body b("B");
  auto *f = new FixedRelativeFrame("P");
  b.addFrame(f);
  b.setFrameOfReference(f);
  EXPECT_EQ(errorOf([&] { b.init(Element::resolveStringRef, InitConfigSet()); }),
            "(Body::init): frame of reference must not be part of B");
}
