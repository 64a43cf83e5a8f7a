// The text viewer: the re-flow of readme.txt and license.txt as a table of inputs and lines,
// and the viewer showing a file: its caption, focus, closing, and files that are empty,
// huge or have no line ends.
#include "front/reflow.h"
#include "platform/platform.h"
#include "tests/front/support.h"

namespace front_test {
namespace {

using namespace toolkit;
using Lines = std::vector<std::string>;

TEST(Reflow, LinesBecomeParagraphs) {
  struct Case {
    const char* what;
    Lines in;
    Lines out;
  } cases[] = {
      {"a paragraph over three lines",
       {"Первая строка", "  вторая  ", "третья."},
       {"Первая строка вторая третья."}},
      {"the first line keeps its leading blanks",
       {"   Отступ", "   продолжение"},
       {"   Отступ продолжение"}},
      {"an empty line ends the paragraph and stays", {"a", "b", "", "c"}, {"a b", "", "c"}},
      {"two empty lines give two", {"a", "", "", "b"}, {"a", "", "", "b"}},
      {"empty lines first", {"", "a"}, {"", "a"}},
      {"a line of blanks is text: a paragraph of blanks", {"   ", "a"}, {"    a"}},
      {"a line of blanks adds one blank", {"a", "   ", "b"}, {"a  b"}},
      {"a line of blanks alone", {"a", "", "  "}, {"a", "", "  "}},
      {"list items with continuation lines",
       {"Состав:", "- первый пункт,", "  продолжение;", "  - второй пункт", "* третий", "  ещё"},
       {"Состав:", "- первый пункт, продолжение;", "  - второй пункт", "* третий ещё"}},
      {"COPYRIGHT in any case starts a paragraph",
       {"Текст", "Copyright (C) 2026", "Lumeda", "  copyright 1999", "COPYrightless"},
       {"Текст", "Copyright (C) 2026 Lumeda", "  copyright 1999", "COPYrightless"}},
      {"only the first four letters do not", {"Текст", "COPY of this"}, {"Текст COPY of this"}},
      {"control characters count as blanks", {"a", "\tb\x1a", "\x0c"}, {"a b "}},
      {"no lines", {}, {}},
      {"a dash after text on the line", {"a", "b - c"}, {"a b - c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(front::ReflowLines(c.in), c.out);
  }
}

// CR, LF and CRLF each end a line. A final line end adds no empty line, so "a\n\n" gives "a" and
// "".
TEST(Reflow, LineEnds) {
  struct Case {
    const char* text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc\r\n\r\nd", {"a", "b", "c", "", "d"}},
      {"\r\n", {""}},
      {"a\n\n", {"a", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(front::SplitTextLines(c.text), c.lines);
  }
}

using TextViewerTest = SetupTest;

// The viewer is created hidden at start-up. ShowTextFile returns only after the viewer closes, so
// the checks and the close are queued before it and run while the viewer is open.
TEST_F(TextViewerTest, ShowsTheFileReflowedFromItsFirstLine) {
  WriteText(SetupDir + "\\readme.txt",
            "Задачник ZI did 1O\r\nдля системы\r\n1С:Предприятие.\r\n\r\n- пункт\r\n  один\r\n");
  WriteText(SetupDir + "\\license.txt", "Лицензия\r\nCOPYRIGHT Lumeda\r\n");
  Start();
  front::TInstF2& viewer = *front::InstF2;
  EXPECT_EQ(viewer.BorderStyle(), TFormBorderStyle::Sizeable);
  EXPECT_EQ(viewer.Width(), 696);
  EXPECT_EQ(viewer.Height(), 490);
  EXPECT_EQ(viewer.MinWidth, 300);
  EXPECT_EQ(viewer.Button1->BoundsRect(), (TRect{600, 12, 675, 37}));
  EXPECT_EQ(viewer.Panel1->Height(), 46);
  EXPECT_TRUE(viewer.Memo1->ReadOnly && viewer.Memo1->WordWrap && !viewer.Memo1->WantReturns);

  struct Case {
    int kind;
    std::function<void()> close;
    const char* caption;
    Lines lines;
  } cases[] = {
      {1,
       [&] { hl::SendKey(viewer, vkEscape); },
       "Описание задачника [файл readme.txt]",
       {"Задачник ZI did 1O для системы 1С:Предприятие.", "", "- пункт один"}},
      {2,
       [&] { hl::SendKey(viewer, vkReturn); },
       "Лицензионное соглашение [файл license.txt]",
       {"Лицензия", "COPYRIGHT Lumeda"}},
      {1,
       [&] { hl::CloseByUser(viewer); },
       "Описание задачника [файл readme.txt]",
       {"Задачник ZI did 1O для системы 1С:Предприятие.", "", "- пункт один"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    // The caret is moved to 10 before each showing, to prove that showing puts it back at 0.
    viewer.Memo1->SetSelStart(10);
    hl::WhenIdle([&] {
      EXPECT_TRUE(viewer.Visible());
      EXPECT_EQ(viewer.Caption(), c.caption);
      EXPECT_EQ(viewer.Memo1->Lines(), c.lines);
      EXPECT_TRUE(viewer.Memo1->Focused());
      EXPECT_EQ(viewer.Memo1->SelStart(), 0);
      c.close();
    });
    viewer.ShowTextFile(c.kind);
    EXPECT_FALSE(viewer.Visible());
  }
  // Any other kind, and a file that is not there, show nothing.
  viewer.ShowTextFile(0);
  viewer.ShowTextFile(3);
  platform::DeleteFile(SetupDir + "\\license.txt");
  viewer.ShowTextFile(2);
  EXPECT_EQ(viewer.Caption(), "Лицензионное соглашение [файл license.txt]");
}

// A file longer than kMaxTextFileBytes is cut there, followed by an empty line and a note; a file
// of exactly that size gets no note. A NUL byte reads as a blank. The memo is preset before each
// case, so an empty file must clear it.
TEST_F(TextViewerTest, EmptyHugeAndUnendedFiles) {
  const std::string many(front::kMaxTextFileBytes + 1000, 'a');
  const std::string note = "(Показано только начало файла readme.txt: его размер больше 256 КБ.)";
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"empty", "", {}},
      {"no line end", "Одна строка без конца", {"Одна строка без конца"}},
      {"bytes of nothing", std::string("a\0b", 3), {"a b"}},
      {"huge without line ends", many, {std::string(front::kMaxTextFileBytes, 'a'), "", note}},
      {"exactly the limit",
       std::string(front::kMaxTextFileBytes, 'b'),
       {std::string(front::kMaxTextFileBytes, 'b')}},
  };
  Start();
  front::TInstF2& viewer = *front::InstF2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(SetupDir + "\\readme.txt", platform::Utf8ToCp1251(c.bytes));
    viewer.Memo1->SetLines({"earlier text"});
    Lines shown{"not shown"};
    hl::WhenIdle([&] {
      shown = viewer.Memo1->Lines();
      hl::Click(*viewer.Button1);
    });
    viewer.ShowTextFile(1);
    EXPECT_EQ(shown, c.lines);
  }
}

}  // namespace
}  // namespace front_test
