// The scoped drawing handles: what each gives back to the device, and when.
#include "platform/Scoped.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/gdi.h"
#include "support/DeviceFixture.h"

namespace {

using ScopedTest = DeviceTest;

// Every field of the request is zero, so each call makes a new font object with default
// attributes, and the caller must delete it.
HFONT NewFont() {
  const LOGFONTW request{};
  return CreateFontIndirectW(&request);
}

// A dead font or bitmap handle describes nothing.
bool Live(HGDIOBJ object) { return GetObjectW(object, 0, nullptr) != 0; }

// A font passes through three owners by move construction and move assignment, and it must survive
// until the last owner's scope closes. Reset and Release are then checked on a second pair of
// fonts, and a bitmap owner on its own.
TEST_F(ScopedTest, TheObjectIsDeletedWhenItsLastOwnerEnds) {
  const HFONT font = NewFont();
  ASSERT_TRUE(Live(font));
  {
    ScopedFont first(font);
    ScopedFont second(std::move(first));
    // The moved-from owner holds null, so when it ends it has nothing to delete.
    EXPECT_EQ(first.Get(), nullptr);
    {
      ScopedFont third;
      third = std::move(second);
      EXPECT_EQ(second.Get(), nullptr);
      EXPECT_TRUE(Live(font)) << "a move hands the object on undeleted";
    }
    // The font died with third, the owner that held it last when its scope closed.
    EXPECT_FALSE(Live(font));
  }

  const HFONT replaced = NewFont();
  const HFONT kept = NewFont();
  {
    ScopedFont owner(replaced);
    // Reset deletes the object it held at once, not when the owner ends.
    owner.Reset(kept);
    EXPECT_FALSE(Live(replaced));
    // Release empties the owner, so its end at the closing brace leaves kept alive, and the test
    // deletes kept itself.
    EXPECT_EQ(owner.Release(), kept);
  }
  EXPECT_TRUE(Live(kept)) << "a released object is the caller's";
  EXPECT_TRUE(DeleteObject(kept));

  // A 4 by 4 bitmap with one plane, 32 bits per pixel and no initial bits.
  const HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
  { const ScopedBitmap owner(bitmap); }
  EXPECT_FALSE(Live(bitmap));
}

// For a pen, a font and a bitmap in turn, one selection object selects two objects in sequence.
// When it ends, the context must hold the object it had before the first selection, not the first
// object.
TEST_F(ScopedTest, TheSelectionEndsWithThePreviousObjectSelectedAgain) {
  const ScopedMemoryDc dc(nullptr);
  ASSERT_NE(dc.Get(), nullptr);
  const struct {
    const char* kind;
    UINT objectKind;
    HGDIOBJ first;
    HGDIOBJ second;
  } cases[] = {
      {"pen", OBJ_PEN, CreatePen(PS_SOLID, 1, RGB(255, 0, 0)), CreatePen(PS_SOLID, 2, RGB(0, 0, 255))},
      {"font", OBJ_FONT, NewFont(), NewFont()},
      {"bitmap", OBJ_BITMAP, CreateCompatibleBitmap(dc.Get(), 4, 4), CreateCompatibleBitmap(dc.Get(), 8, 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // A new memory context already has a current object of each kind, so this records what must
    // come back.
    const HGDIOBJ original = GetCurrentObject(dc.Get(), c.objectKind);
    ASSERT_NE(original, nullptr);
    {
      ScopedSelection selection(dc.Get(), c.first);
      EXPECT_EQ(GetCurrentObject(dc.Get(), c.objectKind), c.first);
      selection.Select(c.second);
      EXPECT_EQ(GetCurrentObject(dc.Get(), c.objectKind), c.second);
    }
    EXPECT_EQ(GetCurrentObject(dc.Get(), c.objectKind), original);
    // The restore has taken both objects out of the context, so each can be deleted here.
    DeleteObject(c.first);
    DeleteObject(c.second);
  }
}

// Selecting a deleted font is refused and changes nothing, but the later Select of a live font
// must still be undone when the scope ends.
TEST_F(ScopedTest, ARefusedSelectionLeavesNothingToRestore) {
  const ScopedMemoryDc dc(nullptr);
  const HGDIOBJ original = GetCurrentObject(dc.Get(), OBJ_FONT);
  const HFONT dead = NewFont();
  DeleteObject(dead);
  const ScopedFont font(NewFont());
  {
    ScopedSelection selection(dc.Get(), dead);
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), original);
    selection.Select(font.Get());
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), font.Get());
  }
  EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), original);
}

TEST_F(ScopedTest, ContextsAreGivenBackWhenTheyEnd) {
  HDC window = nullptr;
  {
    const ScopedDc dc(nullptr);
    window = dc.Get();
    ASSERT_NE(window, nullptr);
  }
  // The window context was given back when the scope closed, so releasing it a second time fails
  // and returns 0.
  EXPECT_EQ(ReleaseDC(nullptr, window), 0) << "released already";

  HDC memory = nullptr;
  {
    const ScopedMemoryDc dc(nullptr);
    memory = dc.Get();
    ASSERT_NE(memory, nullptr);
  }
  EXPECT_FALSE(DeleteDC(memory)) << "deleted already";
}

}  // namespace
