// The script type "text" (TextObject): a text object in the scene. "unlock" and the three
// "let..." methods also give it the keyboard focus of the running game, so that typed keys
// edit it (Enter alone ends the editing).
#pragma once

#include "object/method_table.h"
#include "scene/text.h"

namespace adv {

// The method table: constant, name, alias, handler, what it does (arguments in push order).
#define TEXT_METHODS(X)                                                                            \
  X(kTextSet, "set", "", text_set, "text: the text (a whole-text rendering stays until create)")   \
  X(kTextIsIn, "isin", "", text_isin,                                                              \
    "x, y, mustBeVisible, mustBeOpaque: push 1 when the point hits")                               \
  X(kTextLetAll, "letall", "", text_letall,                                                        \
    "editable: letters, digits and symbols; takes the keyboard")                                   \
  X(kTextLetAlf, "letalf", "", text_letalf, "editable: letters; takes the keyboard")               \
  X(kTextLetCyph, "letcyph", "", text_letcyph, "editable: digits; takes the keyboard")             \
  X(kTextLock, "lock", "", text_lock, "keys no longer edit the text")                              \
  X(kTextUnlock, "unlock", "", text_unlock, "keys edit the text again; takes the keyboard")        \
  X(kTextUnlocked, "unlocked", "", text_unlocked, "push 1 while keys edit the text, else 0")       \
  X(kTextSetZ, "setz", "", text_setz, "z: set the depth")                                          \
  X(kTextGetZ, "getz", "", text_getz, "push the depth")                                            \
  X(kTextSetPos, "setpos", "", text_setpos,                                                        \
    "x, y: place the text (centred again on its background)")                                      \
  X(kTextGetPx, "getpx", "", text_getpx, "push the x of the text")                                 \
  X(kTextGetPy, "getpy", "", text_getpy, "push the y of the text")                                 \
  X(kTextSetBkg, "setbkg", "", text_setbkg,                                                        \
    "x, y, w, h, r, g, b, a: a w x h background of that colour at x, y")                           \
  X(kTextCopyBkg, "copybkg", "", text_copybkg,                                                     \
    "x, y, name: that image's pixels as the background at x, y")                                   \
  X(kTextGetCx, "getcx", "", text_getcx, "push the x of the centre")                               \
  X(kTextGetCy, "getcy", "", text_getcy, "push the y of the centre")                               \
  X(kTextGetEx, "getex", "", text_getex, "push the x just right of the text")                      \
  X(kTextGetEy, "getey", "", text_getey, "push the y just below the text")                         \
  X(kTextSetBorders, "setborders", "", text_setborders,                                            \
    "width, r, g, b, a: a frame inside the background")                                            \
  X(kTextShow, "show", "", text_show, "show the text")                                             \
  X(kTextHide, "hide", "", text_hide, "hide the text")                                             \
  X(kTextPause, "pause", "", text_pause, "pause")                                                  \
  X(kTextResume, "resume", "", text_resume, "resume")                                              \
  X(kTextCreateTxt, "createtxt", "", text_createtxt,                                               \
    "r, g, b: render the whole text in that colour (lines at line ends)")                          \
  X(kTextGet, "get", "", text_get, "push the text")                                                \
  X(kTextSetFont, "setfont", "", text_setfont, "name: the font object to use")                     \
  X(kTextGetW, "getw", "", text_getw, "push the width")                                            \
  X(kTextGetH, "geth", "", text_geth, "push the height")                                           \
  X(kTextLoad, "load", "", text_load, "path: a picture as the background")                         \
  X(kTextLoadTxt, "loadtxt", "", text_loadtxt,                                                     \
    "path, r, g, b: the file's text, rendered (missing: \"null\")")                                \
  X(kTextBuildBkg, "buildbkg", "", text_buildbkg,                                                  \
    "a, b, g, r: a background of the text's size in that colour")                                  \
  X(kTextMove, "move", "", text_move, "dx, dy: move the text")                                     \
  X(kTextIsVisible, "isvisible", "", text_isvisible, "push 1 when shown, 0 when hidden")           \
  X(kTextCreate, "create", "", text_create,                                                        \
    "render the whole text again in the last createtxt colour")                                    \
  X(kTextGetColor, "getcolor", "", text_getcolor, "push r, g, b of the last createtxt (b on top)") \
  X(kTextClip, "clip", "", text_clip,                                                              \
    "x1, y1, x2, y2: draw a rendered text only inside these corners")                              \
  X(kTextSetWrap, "setwrap", "", text_setwrap,                                                     \
    "width: lines longer than width pixels break at blanks (0: no wrapping); a rendered text "     \
    "wraps at its next create or createtxt")                                                       \
  X(kTextClear, "clear", "", text_clear,                                                           \
    "empty the text and drop its rendering (the background stays)")

// Each row of TEXT_METHODS becomes one enumerator, numbered from 0 in row order (vector.cpp's
// static_assert shows this holds for the same macro), so kTextMethodCount equals the 39 rows;
// inserting or moving a row renumbers every method after it.
enum TextMethod { TEXT_METHODS(METHOD_ENUM) kTextMethodCount };

// Derives from the scene's Text, so a script text is a full scene text; the handlers named in
// TEXT_METHODS act on it through this class.
class TextObject : public Text {
 public:
  // name is the object's script name; cls is the script class it answers to.
  TextObject(ScriptClass* cls, const char* name);
  // Overrides Text's virtual destructor, so deleting a TextObject through a Text pointer still
  // runs this one.
  ~TextObject() override;

  // Fills the table behind Methods; it has to run before any text object looks up a method by
  // name.
  static void RegisterMethods();
  // Drops the table that RegisterMethods built.
  static void FreeMethods();
  // One table shared by every TextObject, since it is a static member, not one per object.
  static ScriptClass* Methods;

  // The colour of the last "createtxt"; the default font's colour before it.
  int ColourR;
  // ColourR, ColourG and ColourB are the values getcolor pushes in the order r, g, b, so the
  // script pops b first; create renders again with these same three values.
  int ColourG;
  // Kept unchanged by create, so a create after createtxt repeats the createtxt colour.
  int ColourB;

  // Gives this text the running game's keyboard focus (nothing without a running game).
  void TakeFocus();
};

// Enters "text" among the interpreter's built-in types (done once at start-up).
void RegisterTextType();

}  // namespace adv
