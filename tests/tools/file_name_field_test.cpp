// The file-name field: its text starts from its file, typed keys edit it, cancelling puts the
// old text back, and the text is written to the file when the field ends.
#include "tools/file_name_field.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tools/tool_fixture.h"

using namespace adv;
using namespace testtools;

namespace {

class FileNameFieldTest : public ToolTest {};

TEST_F(FileNameFieldTest, StartsFromItsFileAndCreatesAMissingOne) {
  const std::string kept = Write("kept", "pictures/room.png");
  struct Case {
    std::string path;
    const char* text;
    bool fileAfter;
  } cases[] = {{kept, "pictures/room.png", true},
               {Dir + "/missing", "", true},
               {Dir + "/no/such/folder/name", "", false}};
  // Each case gives the path, the text the field starts with, and whether the file exists once the
  // field is built. A missing file is created, but not inside a folder that does not exist.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FileNameField field(c.path.c_str(), 100, 10, 200, 20, 200, 200, 200, 255);
    EXPECT_STREQ(field.GetText(), c.text);
    struct stat st;
    EXPECT_EQ(stat(c.path.c_str(), &st) == 0, c.fileAfter);
  }
  FileNameField none(nullptr, 100, 10, 200, 20, 200, 200, 200, 255);
  EXPECT_STREQ(none.GetText(), "");
  // A field with no file path reports failure when saving.
  EXPECT_FALSE(none.Save());
}

TEST_F(FileNameFieldTest, LabelSitsLeftOfTheFieldAndBothAreItems) {
  FileNameField field(nullptr, 100, 10, 200, 20, 200, 200, 200, 255);
  ASSERT_EQ(field.Count(), 2);
  EXPECT_EQ(field.ItemAt(0), field.Label.get());
  EXPECT_EQ(field.ItemAt(1), field.Field.get());
  EXPECT_STREQ(field.Label->GetText(), "file:");
  // The label's right edge meets the field's left edge, at the field's x of 100.
  EXPECT_EQ(field.Label->GetPx() + field.Label->GetW(), 100);
  EXPECT_EQ(field.Field->GetPx(), 100);
  EXPECT_EQ(field.Field->GetW(), 200);
}

TEST_F(FileNameFieldTest, TypedNameIsWrittenBackAndCancelRestores) {
  const std::string path = Write("name", "a.png");
  Game game;
  {
    FileNameField field(path.c_str(), 100, 10, 200, 20, 200, 200, 200, 255);
    field.StartEditing(game);
    // Three Backspaces take "a.png" to "a."; typing b and x then gives "a.bx".
    Key(game, SDLK_BACKSPACE);
    Key(game, SDLK_BACKSPACE);
    Key(game, SDLK_BACKSPACE);
    Key(game, SDLK_b, 'b');
    Key(game, SDLK_x, 'x');
    EXPECT_STREQ(field.GetText(), "a.bx");
    field.CancelEditing();
    EXPECT_STREQ(field.GetText(), "a.png");
    field.StartEditing(game);
    // After Delete, the typed characters make up the whole text, so nothing of the old name is
    // left.
    Key(game, SDLK_DELETE);
    // Each character is sent both as its key code and as its unicode value.
    for (char c : std::string("walk/g.pyz")) Key(game, static_cast<SDLKey>(c), c);
    EXPECT_STREQ(field.GetText(), "walk/g.pyz");
    // Text input is turned off on the game before the field is destroyed at the end of the scope.
    game.ClearTextInput();
  }
  EXPECT_EQ(Read(path), "walk/g.pyz");
  // A new field on the same file starts from the text the first field saved.
  FileNameField again(path.c_str(), 100, 10, 200, 20, 200, 200, 200, 255);
  EXPECT_STREQ(again.GetText(), "walk/g.pyz");
}

}  // namespace
