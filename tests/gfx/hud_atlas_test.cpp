// Packing the heads-up display's pictures into its atlas: shelves of rows
// rounded to 8, the long-lived area for pictures drawn again, and the
// scratch area below that new pictures fill first.

#include <gtest/gtest.h>

#include "gfx/hud_atlas.h"

namespace qz {
namespace {

using Outcome = HudAtlasPacker::Outcome;

TEST(HudAtlas, PicturesShareShelvesOfTheirRoundedHeight) {
    HudAtlasPacker packer(64);  // long-lived rows 0..47, scratch 48..63
    const auto a = packer.place(1, 10, 5, true, 0);  // cell 12 × 7 on a shelf of 8
    ASSERT_EQ(a.outcome, Outcome::placed);
    EXPECT_EQ(a.place.x, 1u);
    EXPECT_EQ(a.place.y, 1u);
    const auto b = packer.place(2, 20, 6, true, 0);  // same shelf, after the first cell
    EXPECT_EQ(b.place.x, 13u);
    EXPECT_EQ(b.place.y, 1u);
    const auto c = packer.place(3, 4, 7, true, 0);  // cell height 9: a shelf of 16 below
    EXPECT_EQ(c.place.y, 9u);
    const auto fresh = packer.place(4, 4, 4, false, 0);  // not yet reused: scratch
    EXPECT_EQ(fresh.place.y, 49u);
    ASSERT_NE(packer.find(4), nullptr);
    EXPECT_EQ(packer.find(2)->x, 13u);
    EXPECT_EQ(packer.places(), 4u);
}

TEST(HudAtlas, AFullScratchAreaFailsFirstThenSpillsIntoTheLongLivedArea) {
    HudAtlasPacker packer(64);
    EXPECT_EQ(packer.place(1, 60, 12, false, 0).outcome, Outcome::placed);  // scratch rows 48..63
    EXPECT_EQ(packer.place(2, 60, 12, false, 0).outcome, Outcome::scratch_full);
    const auto spilled = packer.place(2, 60, 12, false, 1);
    ASSERT_EQ(spilled.outcome, Outcome::placed);
    EXPECT_EQ(spilled.place.y, 1u);
    EXPECT_EQ(packer.place(3, 60, 30, true, 1).outcome, Outcome::placed);  // rows 16..47
    EXPECT_EQ(packer.place(4, 60, 12, true, 1).outcome, Outcome::full);
    packer.clear_scratch();
    EXPECT_EQ(packer.find(1), nullptr);
    EXPECT_NE(packer.find(2), nullptr);
    packer.clear();
    EXPECT_EQ(packer.places(), 0u);
}

TEST(HudAtlas, WhatCanNeverFitIsKnownUpFront) {
    const HudAtlasPacker packer(64);
    EXPECT_TRUE(packer.ever_fits(62, 46));
    EXPECT_FALSE(packer.ever_fits(63, 1));   // wider than the atlas with its border
    EXPECT_FALSE(packer.ever_fits(10, 47));  // taller than the long-lived area
}

}  // namespace
}  // namespace qz
