#include "tools/file_name_field.h"

#include <cstring>

#include "core/files.h"

namespace adv {

FileNameField::FileNameField(const char* path, int x, int y, int w, int h, int r, int g, int b,
                             int a) {
  Label = std::make_unique<Text>("file:");
  // Without a usable font the label has no width of its own: its box is then square.
  int lw = Label->GetW();
  if (lw <= 0) lw = h > 0 ? h : 1;
  Label->MakeBackground(x - lw, y, lw, h, r - 10, g - 10, b - 10, a);

  String text("");
  if (path) {
    FilePath = path;
    size_t length = 0;
    std::unique_ptr<char[]> data = ReadWholeFile(path, &length);
    if (data) {
      // A file name is one line of text: the content stops at its first zero byte.
      text = data.get();
    } else {
      WriteWholeFile(path, "", 0);
    }
  }
  Field = std::make_unique<Text>(text.CStr());
  Field->MakeBackground(x, y, w, h, r, g, b, a);
  Field->LetAll();
  Add(Label.get());
  Add(Field.get());
}

FileNameField::~FileNameField() {
  Save();
  Clear();
}

bool FileNameField::Save() {
  if (!FilePath.IsAssigned() || FilePath.Length() == 0) return false;
  const char* text = Field->GetText();
  if (!text) text = "";
  return WriteWholeFile(FilePath.CStr(), text, std::strlen(text));
}

void FileNameField::StartEditing(Game& game) {
  const char* text = Field->GetText();
  SavedText = text ? text : "";
  game.SetTextInput(Field.get());
}

void FileNameField::CancelEditing() {
  Field->SetText(SavedText.IsAssigned() ? SavedText.CStr() : "");
}

}  // namespace adv
