// The frame tree: child order, name lookup, ownership and the aligned allocator.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "assets/aligned_alloc16.h"
#include "assets/animated_model.h"

namespace {

ModelFrame* Named(const char* name) {
  auto* f = new ModelFrame();
  if (name) f->name = name;
  return f;
}

// The names met by a pre-order walk (first child, then siblings).
void Walk(const ModelFrame* f, std::vector<std::string>& out) {
  for (; f; f = f->sibling) {
    out.push_back(f->name);
    Walk(f->firstChild, out);
  }
}

TEST(FrameTree, NewFrameIsVisibleWithIdentityMatrices) {
  ModelFrame f;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(f.visible, 1);
  EXPECT_EQ(f.localMatrix, identity);
  EXPECT_EQ(f.postMatrix, identity);
  EXPECT_EQ(f.fileMatrix, identity);
  EXPECT_EQ(f.combinedMatrix, identity);
  EXPECT_EQ(f.scaleKeyIndex, 0u);
  ModelRoot root;
  EXPECT_EQ(root.radius, 1.0f);
  EXPECT_EQ(root.FindNamedFrame("x"), nullptr);
}

TEST(FrameTree, ChildrenAttachedABCAreKeptACB) {
  ModelFrame parent;
  parent.AttachChild(Named("A"));
  parent.AttachChild(Named("B"));
  parent.AttachChild(Named("C"));
  std::vector<std::string> order;
  Walk(parent.firstChild, order);
  EXPECT_EQ(order, (std::vector<std::string>{"A", "C", "B"}));
}

TEST(FrameTree, MeshesAndAnimationFramesGoToTheFront) {
  ModelFrame frame;
  auto* first = new FrameMesh();
  auto* second = new FrameMesh();
  frame.AttachMesh(first);
  frame.AttachMesh(second);
  EXPECT_EQ(frame.meshes, second);
  EXPECT_EQ(second->next, first);

  ModelRoot root;
  ModelFrame a, b;
  root.LinkAnimationFrame(&a);
  root.LinkAnimationFrame(&b);
  EXPECT_EQ(root.animationFrames, &b);
  EXPECT_EQ(b.nextAnimation, &a);
}

// root: X(unnamed) { dup { hidden } , dup2 } , sibling chain of the first child.
TEST(FrameTree, FindNamedFrameSearchesSelfThenChildrenThenSiblings) {
  ModelRoot root;
  root.frame = Named(nullptr);
  ModelFrame* first = Named("first");
  ModelFrame* deep = Named("twin");
  ModelFrame* second = Named("twin");
  ModelFrame* third = Named("third");
  root.frame->AttachChild(first);
  first->AttachChild(deep);
  root.frame->AttachChild(second);  // after first
  root.frame->AttachChild(third);   // directly after first, before second

  // The copy inside the first child's subtree is met before its sibling.
  EXPECT_EQ(root.FindNamedFrame("twin"), deep);
  EXPECT_EQ(root.FindNamedFrame("third"), third);
  EXPECT_EQ(root.FindNamedFrame("first"), first);
  EXPECT_EQ(root.FindNamedFrame("Twin"), nullptr);  // case matters
  EXPECT_EQ(root.FindNamedFrame(""), nullptr);      // frames without a name never match
  EXPECT_EQ(root.FindNamedFrame("missing"), nullptr);
  EXPECT_EQ(root.FindNamedFrame(nullptr), nullptr);
}

TEST(FrameTree, LookupThroughAModelWithoutRootFindsNothing) {
  AnimatedModel model;
  EXPECT_EQ(FindFrame(&model, "camera"), nullptr);
  EXPECT_EQ(FindFrame(nullptr, "camera"), nullptr);
}

TEST(FrameTree, LongSiblingChainsAndDeepTreesAreWalkedAndFreed) {
  // Siblings are walked in loops, so a long chain costs no stack.
  auto* root = new ModelRoot();
  root->frame = Named(nullptr);
  for (int i = 0; i < 100000; ++i) root->frame->AttachChild(Named(i == 0 ? "head" : "x"));
  ModelFrame* leaf = root->frame;
  for (int i = 0; i < 64; ++i) {
    leaf->firstChild->AttachChild(Named(nullptr));
    leaf = leaf->firstChild;
  }
  leaf->name = "leaf";
  EXPECT_EQ(root->FindNamedFrame("leaf"), leaf);
  EXPECT_EQ(root->FindNamedFrame("none"), nullptr);
  delete root;  // leaks or double frees show under the sanitizers
}

TEST(FrameTree, DeletingTheFirstRootDeletesTheList) {
  auto* first = new ModelRoot();
  first->next = new ModelRoot();
  first->next->next = new ModelRoot();
  first->next->next->frame = Named("f");
  delete first;  // the sanitizers report a leak if the rest survives
}

TEST(AlignedAllocator, ReturnsSixteenByteAlignedBlocksWithTheShiftStored) {
  for (size_t size : {size_t(0), size_t(1), size_t(64), size_t(4096)}) {
    void* p = AlignedNew16(size);
    ASSERT_NE(p, nullptr);
    const auto address = reinterpret_cast<uintptr_t>(p);
    EXPECT_EQ(address % 16, 0u);
    const unsigned shift = static_cast<unsigned char*>(p)[-1];
    EXPECT_GE(shift, 1u);
    EXPECT_LE(shift, 16u);
    std::memset(p, 0xab, size);
    AlignedDelete16(p);
  }
  AlignedDelete16(nullptr);
}

}  // namespace
