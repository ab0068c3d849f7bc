#include "bindings/text.h"

#include <memory>

#include "bindings/object_args.h"
#include "core/log.h"
#include "loop/game.h"
#include "scene/scene.h"
#include "script/interpreter.h"
#include "script/stack.h"

namespace adv {

ScriptClass* TextObject::Methods = nullptr;

namespace {
const MethodRow kTextRows[] = {TEXT_METHODS(METHOD_ROWS)};
static_assert(sizeof kTextRows / sizeof kTextRows[0] == kTextMethodCount);
static_assert(kTextSetBkg == 13 && kTextCreateTxt == 24 && kTextClip == 36);
std::unique_ptr<ScriptClass> TextTable;
}  // namespace

TextObject::TextObject(ScriptClass* cls, const char* name)
    : Text(nullptr, cls),
      ColourR(gDefaultFont.Colour.r),
      ColourG(gDefaultFont.Colour.g),
      ColourB(gDefaultFont.Colour.b) {
  if (gScene) gScene->AddImage(this);
  SetName(name);
  SetText("");
}

TextObject::~TextObject() {
  if (gScene) gScene->RemoveImage(this);
}

void TextObject::RegisterMethods() {
  TextTable = BuildMethodTable("text", kTextRows);
  Methods = TextTable.get();
}

void TextObject::FreeMethods() {
  Methods = nullptr;
  TextTable.reset();
}

void TextObject::TakeFocus() {
  if (!gInterpreter) return;
  if (auto* game = dynamic_cast<Game*>(gInterpreter->Game)) game->SetTextInput(this);
}

void TextObject::CallBuiltin(int index) {
  switch (index) {
    case kTextSet:
      SetText(PopTextArg().CStr());
      break;
    case kTextIsIn: {
      const int opaque = PopInt(), visible = PopInt(), y = PopInt(), x = PopInt();
      PushInt(IsIn(x, y, visible != 0, opaque != 0) ? 1 : 0);
      break;
    }
    case kTextLetAll:
      LetAll();
      TakeFocus();
      break;
    case kTextLetAlf:
      AcceptLetters();
      TakeFocus();
      break;
    case kTextLetCyph:
      AcceptDigits();
      TakeFocus();
      break;
    case kTextLock:
      Lock();
      break;
    case kTextUnlock:
      Unlock();
      TakeFocus();
      break;
    case kTextUnlocked:
      PushInt(IsUnlocked() ? 1 : 0);
      break;
    case kTextSetZ:
      SetZ(PopInt());
      break;
    case kTextGetZ:
      PushInt(GetZ());
      break;
    case kTextSetPos: {
      const int y = PopInt(), x = PopInt();
      SetPos(x, y);
      break;
    }
    case kTextGetPx:
      PushInt(GetPx());
      break;
    case kTextGetPy:
      PushInt(GetPy());
      break;
    case kTextSetBkg: {
      const int a = PopInt(), b = PopInt(), g = PopInt(), r = PopInt();
      const int h = PopInt(), w = PopInt(), y = PopInt(), x = PopInt();
      MakeBackground(x, y, w, h, r, g, b, a);
      break;
    }
    case kTextCopyBkg: {
      Image* image = PopImageArg("text copybkg");
      const int y = PopInt(), x = PopInt();
      if (image && image->GetView().Surface)
        SetBackgroundView(x, y, image->GetView());
      else if (image)
        EngineMessage("\ntext copybkg: %s has no pixels", image->Name.CStr());
      break;
    }
    case kTextGetCx:
      PushInt(GetCx());
      break;
    case kTextGetCy:
      PushInt(GetCy());
      break;
    case kTextGetEx:
      PushInt(GetEx());
      break;
    case kTextGetEy:
      PushInt(GetEy());
      break;
    case kTextSetBorders: {
      const int a = PopInt(), b = PopInt(), g = PopInt(), r = PopInt(), width = PopInt();
      DrawBorders(width, r, g, b, a);
      break;
    }
    case kTextShow:
      Show();
      break;
    case kTextHide:
      Hide();
      break;
    case kTextPause:
      Pause();
      break;
    case kTextResume:
      Resume();
      break;
    case kTextCreateTxt: {
      const int b = PopInt(), g = PopInt(), r = PopInt();
      ColourR = r;
      ColourG = g;
      ColourB = b;
      Render(r, g, b);
      break;
    }
    case kTextGet:
      PushString(GetText());
      break;
    case kTextSetFont: {
      const String name = PopTextArg();
      auto* font = dynamic_cast<Font*>(GetVar(name.CStr()));
      if (font)
        SetFont(font);
      else
        EngineMessage("\ntext setfont: %s is not a font", name.CStr());
      break;
    }
    case kTextGetW:
      PushInt(GetW());
      break;
    case kTextGetH:
      PushInt(GetH());
      break;
    case kTextLoad: {
      const String path = PopTextArg();
      Load(path.CStr());
      Recentre();
      break;
    }
    case kTextLoadTxt: {
      const int b = PopInt(), g = PopInt(), r = PopInt();
      const String path = PopTextArg();
      LoadText(path.CStr(), r, g, b);
      break;
    }
    case kTextBuildBkg: {
      const int c4 = PopInt(), c3 = PopInt(), c2 = PopInt(), c1 = PopInt();
      const Font* font = CurrentFont();
      MakeBackground(GetPx(), GetPy(), font->TextWidth(GetText()), font->TextHeight(GetText()), c4,
                     c3, c2, c1);
      break;
    }
    case kTextMove: {
      const int dy = PopInt(), dx = PopInt();
      Move(dx, dy);
      break;
    }
    case kTextIsVisible:
      PushInt(IsVisible());
      break;
    case kTextCreate:
      Render(ColourR, ColourG, ColourB);
      break;
    case kTextGetColor:
      PushInt(ColourR);
      PushInt(ColourG);
      PushInt(ColourB);
      break;
    case kTextClip: {
      const int y2 = PopInt(), x2 = PopInt(), y1 = PopInt(), x1 = PopInt();
      SetClip(x1, y1, x2, y2);
      break;
    }
    default:
      ScriptFatal("text unknown built in method %d", index);
  }
}

void RegisterTextType() {
  RegisterBuiltinClass<TextObject>("text", kKindText);
}

}  // namespace adv
