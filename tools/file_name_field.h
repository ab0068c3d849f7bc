// FileNameField: a label "file:" beside an editable text holding a file name. When it is
// given a file, the text starts as that file's content and is written back to it when the
// field ends, so that the name is remembered between runs.
#pragma once

#include <memory>

#include "core/string.h"
#include "loop/game.h"
#include "scene/text.h"
#include "tools/image_group.h"

namespace adv {

class FileNameField : public ImageGroup {
 public:
  // The field's box is (x, y, w, h) in colour (r, g, b, a); the label sits to its left on a
  // slightly darker box. `path` may be null: nothing is remembered then.
  FileNameField(const char* path, int x, int y, int w, int h, int r, int g, int b, int a);
  ~FileNameField() override;

  // Remembers the text and makes the field the game's text input.
  void StartEditing(Game& game);
  // Puts back the text remembered by StartEditing.
  void CancelEditing();
  const char* GetText() { return Field->GetText(); }
  void SetText(const char* text) { Field->SetText(text); }
  // Writes the text to the remembered file now; false when it could not be written (the old
  // file is then kept).
  bool Save();

  std::unique_ptr<Text> Label;
  std::unique_ptr<Text> Field;
  String FilePath;
  String SavedText;
};

}  // namespace adv
