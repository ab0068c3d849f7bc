// Document documents.
#include "core/document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

using namespace adv;

namespace {

std::string Str(const char* s) {
  return s ? s : "<null>";
}

// The tree as one line: key=value{children}, values with their bytes as they are.
std::string Dump(const Document* e) {
  std::string out = Str(e->OwnKey().CStr()) + "=" + Str(e->OwnValue().CStr());
  if (e->OwnChildCount() > 0) {
    out += "{";
    for (int i = 0; i < e->OwnChildCount(); ++i) {
      if (i) out += ",";
      out += Dump(e->ChildAt(i));
    }
    out += "}";
  }
  return out;
}

std::string Parse(const std::string& text) {
  Document doc;
  doc.LoadFromMemory(text.data(), text.size());
  return Dump(&doc);
}

TEST(Document, ParsesTableOfDocuments) {
  struct Case {
    std::string text;
    std::string tree;
  };
  const std::vector<Case> cases = {
      {"<a> 1 <b>2</b> x <c>3</c></a>", "a= 1 {b=2,c=3}"},
      {"junk before <a>v</a>", "a=v"},
      {"<a>v</a> <b>after the root</b>", "a=v"},  // text after the root's closing tag
      {"<a>1<<comment>>2</a>", "a=12"},
      {"<a<<x>>b>v</ab>", "ab=v"},  // comments inside tag names too
      {"<a>\\<b></a>", "a=<b>"},    // an escaped '<' stays in the value
      {"<a>x\\\\y</a>", "a=x\\y"},
      {"<a>v<b>w</wrongname></a>", "a=v{b=w}"},  // the closing tag's name plays no role
      {"<a>\n\t<b> 1\n\t</b>\n</a>\n", "a=\n\t{b= 1\n\t}"},
      {"<a><b><c>deep</c></b></a>", "a={b={c=deep}}"},
      {"<a><b>x</b><b>y</b></a>", "a={b=x,b=y}"},
      {"<a>caf\xc3\xa9 \xff</a>", "a=caf\xc3\xa9 \xff"},  // bytes >= 0x80 are kept
      {"<k\xff>v</k>", "k\xff=v"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.tree) << c.text;
}

TEST(Document, ParsesMalformedDocumentsToDefinedTrees) {
  struct Case {
    std::string text;
    std::string tree;
  };
  const std::vector<Case> cases = {
      {"", "<null>=<null>"},
      {"no tags at all", "<null>=<null>"},
      {"<a>value runs to the end", "<null>=<null>"},  // the key is stored at the next '<' only
      {"<a>v<b>w", "a=v{=}"},                         // truncated child keeps empty key/value
      {"<a>v<b", "a=v{=}"},
      {"<a>v<", "a=v"},
      {"<a>v</", "a=v"},
      {"<a", "<null>=<null>"},
      {"<a>1<<unclosed comment</a>", "<null>=<null>"},  // an unclosed "<<" removes the rest
      {"<a>1>>x</a>", "a=1>>x"},
      {"<a>x\\", "<null>=<null>"},
      {std::string("<a>x\0y</a>", 10), "<null>=<null>"},  // a zero byte ends parsing
      {"<a><>x</></a>", "a={>x</=}"},                     // the tag name starts with the '>'
      {"</a><b>v</b>", "/a={b=v}"},  // a closing tag first is read as the root's tag
      {"<a>v</a></a></a>", "a=v"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.tree) << c.text;
}

TEST(Document, LongKeysAndValuesAreKeptWhole) {
  // Keys and values keep every character, however long.
  std::string key(500, 'k');
  std::string value(100000, 'v');
  std::string text = "<" + key + ">" + value + "<child>c</child></" + key + ">";
  Document doc;
  doc.LoadFromMemory(text.data(), text.size());
  EXPECT_EQ(doc.OwnKey().Length(), 500);
  EXPECT_EQ(doc.OwnValue().Length(), 100000);
  ASSERT_EQ(doc.OwnChildCount(), 1);
  EXPECT_STREQ(doc.ChildAt(0)->OwnValue().CStr(), "c");
}

TEST(Document, DeepNestingDoesNotExhaustTheStack) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "<a>";
  {
    Document doc;
    doc.LoadFromMemory(text.data(), text.size());
    EXPECT_FALSE(doc.Find("zzz"));
    doc.Rewind();
    int steps = 0;
    while (!doc.AtRoot() && steps < 1000000) {
      doc.Next();
      ++steps;
    }
    EXPECT_EQ(steps, 199999);
  }  // destruction of a 200,000-level tree
}

TEST(Document, FindAndWalk) {
  std::string text = "<root>r<a>1<b>2</b></a><c>3<d>4</d><e>5</e></c><f>6</f></root>";
  Document doc;
  doc.LoadFromMemory(text.data(), text.size());
  EXPECT_TRUE(doc.AtRoot());

  EXPECT_TRUE(doc.Find("root"));  // only the root has it: Current is the root
  EXPECT_TRUE(doc.AtRoot());
  EXPECT_TRUE(doc.Find("d"));
  EXPECT_STREQ(doc.Value(), "4");
  EXPECT_FALSE(doc.Find("zz"));
  EXPECT_TRUE(doc.AtRoot());
  EXPECT_FALSE(doc.Find(nullptr));  // no unassigned keys in a loaded tree

  struct Step {
    const char* key;
    int lastStep;  // 1 down, 0 sibling, -n up
  };
  const std::vector<Step> walk = {{"b", 1}, {"c", -1}, {"d", 1}, {"e", 0}, {"f", -1}, {"root", -1}};
  doc.Rewind();
  EXPECT_STREQ(doc.Key(), "a");
  for (const Step& s : walk) {
    doc.Next();
    EXPECT_STREQ(doc.Key(), s.key);
    EXPECT_EQ(doc.WentDown(), s.lastStep > 0) << s.key;
    EXPECT_EQ(doc.WentUp(), s.lastStep < 0) << s.key;
  }
  EXPECT_TRUE(doc.AtRoot());

  // One level of siblings, stopping when the walk goes up.
  doc.Rewind();
  std::vector<std::string> top;
  while (!doc.AtRoot()) {
    top.push_back(doc.Key());
    doc.NextSibling();
    if (doc.WentUp()) break;
  }
  EXPECT_EQ(top, (std::vector<std::string>{"a", "c", "f"}));

  // Find leaves the walk able to go on from the found element.
  ASSERT_TRUE(doc.Find("d"));
  doc.Next();
  EXPECT_STREQ(doc.Key(), "e");
  doc.NextSibling();
  EXPECT_STREQ(doc.Key(), "f");
  EXPECT_TRUE(doc.WentUp());
  ASSERT_TRUE(doc.Find("c"));
  EXPECT_EQ(doc.ChildCount(), 2);
  doc.GoRoot();
  EXPECT_TRUE(doc.AtRoot());
  EXPECT_EQ(doc.ChildCount(), 3);
}

TEST(Document, EmptyDocumentWalk) {
  Document doc("cfg", nullptr);
  doc.Rewind();
  EXPECT_TRUE(doc.AtRoot());
  doc.Next();
  EXPECT_TRUE(doc.AtRoot());
  EXPECT_TRUE(doc.WentUp());  // the walk at the root ends going up: loops on WentUp end
  doc.NextSibling();
  EXPECT_TRUE(doc.AtRoot());
  EXPECT_STREQ(doc.Key(), "cfg");
  EXPECT_EQ(doc.Value(), nullptr);
}

TEST(Document, AddChildSetValueTrimValueClear) {
  Document doc("menu", "");
  doc.AddChild("item", "one");
  doc.AddChild(String("item"), String("two"));
  EXPECT_TRUE(doc.AtRoot());  // Current does not move
  ASSERT_TRUE(doc.Find("item"));
  doc.AddChild("sub", nullptr);  // appended to Current's children
  EXPECT_STREQ(doc.Value(), "one");
  doc.SetValue("  spaced\t\n");
  doc.TrimValue();
  EXPECT_STREQ(doc.Value(), "spaced");
  EXPECT_EQ(Dump(&doc), "menu={item=spaced{sub=<null>},item=two}");

  ASSERT_TRUE(doc.Find("sub"));
  doc.Clear();  // clears the root's children; the cursor inside them moves to the root
  EXPECT_TRUE(doc.AtRoot());
  EXPECT_EQ(doc.ChildCount(), 0);
  doc.Rewind();
  doc.Next();
  EXPECT_TRUE(doc.AtRoot());
}

TEST(Document, SaveWritesTaggedText) {
  struct Case {
    std::string input;
    std::string saved;
  };
  const std::vector<Case> cases = {
      {"<a>v</a>", "<a> v\n</a>\n"},
      {"<k>v</k>", "<k> v\n</k>\n"},
      {"<cfg>\n\t<a>1</a>\n</cfg>", "<cfg> \n\t<a> 1\n\t</a>\n</cfg>\n"},
      {"<r> x<b>\ty\n\t\t</b></r>", "<r> x\n\t<b>\ty\n\t</b>\n</r>\n"},
      {"<r><a><b>z</b></a></r>", "<r> \n\t<a> \n\t\t<b> z\n\t\t</b>\n\t</a>\n</r>\n"},
      {"<r>\\<b>\\\\</r>", "<r> <b>\\\n</r>\n"},  // written without escaping
      {"<r>1\r\n</r>", "<r> 1\r\n</r>\n"},        // a carriage return is not removed
  };
  for (const Case& c : cases) {
    Document doc;
    doc.LoadFromMemory(c.input.data(), c.input.size());
    EXPECT_EQ(doc.SaveToString(), c.saved) << c.input;
    EXPECT_TRUE(doc.AtRoot());
  }
  // Unassigned values get no blank; an unassigned key writes an empty tag name.
  Document doc("root", nullptr);
  doc.AddChild(nullptr, "v");
  EXPECT_EQ(doc.SaveToString(), "<root>\n\t<> v\n\t</>\n</root>\n");
}

TEST(Document, SaveAndLoadRoundTrip) {
  TempDir dir;
  std::string path = dir.File("doc.txt");
  Document doc("config", "");
  doc.AddChild("screen", "800 600 32 0 0");
  doc.AddChild("font", " configs/fonts/Vera.ttf");
  doc.AddChild("notes", "line one\nline two\n\t\n");
  ASSERT_TRUE(doc.Find("notes"));
  doc.AddChild("inner", "deep");
  doc.AddChild("high", "caf\xc3\xa9");
  ASSERT_TRUE(doc.Save(path.c_str()));
  std::string first = ReadFile(path);

  Document back;
  ASSERT_TRUE(back.Load(path.c_str()));
  ASSERT_TRUE(back.Find("screen"));
  EXPECT_STREQ(back.Value(), " 800 600 32 0 0\n\t");
  EXPECT_EQ(back.SaveToString(), first);      // saving the loaded tree writes the same bytes
  EXPECT_STREQ(back.OwnValue().CStr(), " ");  // and trimmed the values in memory
  EXPECT_TRUE(back.AtRoot());                 // the save's walk ends at the root
  ASSERT_TRUE(back.Find("screen"));
  EXPECT_STREQ(back.Value(), " 800 600 32 0 0");
  back.TrimValue();
  EXPECT_STREQ(back.Value(), "800 600 32 0 0");
  ASSERT_TRUE(back.Find("inner"));
  back.TrimValue();
  EXPECT_STREQ(back.Value(), "deep");
  ASSERT_TRUE(back.Find("notes"));
  back.TrimValue();
  EXPECT_STREQ(back.Value(), "line one\nline two");
  ASSERT_TRUE(back.Find("high"));
  back.TrimValue();
  EXPECT_STREQ(back.Value(), "caf\xc3\xa9");
}

TEST(Document, LoadOfMissingFileKeepsTheTree) {
  TempDir dir;
  std::string path = dir.File("doc.txt");
  WriteFile(path, "<a>1<b>2</b></a>");
  Document doc;
  ASSERT_TRUE(doc.Load(path.c_str()));
  EXPECT_FALSE(doc.Load(dir.File("missing.txt").c_str()));
  EXPECT_FALSE(doc.Load(dir.Dir().c_str()));  // a folder cannot be read
  EXPECT_EQ(Dump(&doc), "a=1{b=2}");
  // An empty file deletes the children; the root keeps its key and value.
  WriteFile(path, "");
  ASSERT_TRUE(doc.Load(path.c_str()));
  EXPECT_EQ(Dump(&doc), "a=1");
}

TEST(Document, FailedSaveKeepsTheOldFile) {
  TempDir dir;
  std::string path = dir.File("doc.txt");
  WriteFile(path, "old contents");
  Document doc("a", "b");
  // A folder in the way of the rename: the save fails and reports it.
  std::string folder = dir.File("sub");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  EXPECT_FALSE(doc.Save(folder.c_str()));
  EXPECT_FALSE(doc.Save(dir.File("no/such/folder/doc.txt").c_str()));
  EXPECT_EQ(ReadFile(path), "old contents");
  ASSERT_TRUE(doc.Save(path.c_str()));
  EXPECT_EQ(ReadFile(path), "<a> b\n</a>\n");
  // No temporary file stays behind.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Dir())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2);  // doc.txt and sub
}

}  // namespace

namespace {

// Texts that live in the loaded block, texts given later and elements used again after a Clear
// all read back as what was put there, through reloads and saves.
TEST(Document, EditsReloadsAndReusedElements) {
  Document doc("keep", "me");
  std::string first = "<a>1<b>two</b><c>3<d>\\<4</d></c></a>";
  doc.LoadFromMemory(first.data(), first.size());
  ASSERT_TRUE(doc.Find("b"));
  doc.SetValue(doc.Value());  // a value set from itself
  doc.AddChild("new", "n");
  ASSERT_TRUE(doc.Find("c"));
  doc.SetValue("three");
  EXPECT_EQ(Dump(&doc), "a=1{b=two{new=n},c=three{d=<4}}");
  ASSERT_TRUE(doc.Find("d"));
  ASSERT_TRUE(doc.Find("c"));
  doc.CurrentElement()->Clear();
  doc.AddChild("again", "x");  // takes an element the Clear gave back
  doc.AddChild("more", "");
  EXPECT_EQ(Dump(&doc), "a=1{b=two{new=n},c=three{again=x,more=}}");
  // Children counted from either end.
  const Document* c = doc.ChildAt(1);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->ChildAt(1)->OwnKey().CStr(), "more");
  EXPECT_STREQ(c->ChildAt(0)->OwnKey().CStr(), "again");
  EXPECT_EQ(c->ChildAt(2), nullptr);
  EXPECT_EQ(doc.SaveToString(),
            "<a> 1\n\t<b> two\n\t\t<new> n\n\t\t</new>\n\t</b>\n\t<c> three\n\t\t<again> x\n"
            "\t\t</again>\n\t\t<more> \n\t\t</more>\n\t</c>\n</a>\n");
  // A second text replaces the tree; a text that stores nothing leaves the root as it was.
  std::string second = "<z>\\\\<y>\t</y></z>";
  doc.LoadFromMemory(second.data(), second.size());
  EXPECT_EQ(Dump(&doc), "z=\\{y=\t}");
  doc.LoadFromMemory("", 0);
  EXPECT_EQ(Dump(&doc), "z=\\");
  doc.LoadFromMemory(first.data(), first.size());
  EXPECT_EQ(Dump(&doc), "a=1{b=two,c=3{d=<4}}");
}

}  // namespace
